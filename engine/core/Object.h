#pragma once
// Everything the engine can destroy (scene objects, components, assets) is an Object. Code that
// does not own an object holds a Ref to it; once the object is destroyed every Ref reads null.
#include "engine/core/ObjectRegistry.h"

#include <string>

namespace Engine {

/// What a type's `static void Describe(TypeBuilder<T>&)` registers (engine/core/TypeInfo.h).
template <class T>
class TypeBuilder;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& Name() const = 0;
    ObjectHandle Handle() const { return _handle; }
    /// True once Destroy was asked for; the object stays usable until the end of the frame.
    bool IsDestroying() const { return _destroying; }

    /// Destroys the object at the end of the frame (scene objects with their children and
    /// components). Assets live for the whole run and ignore this.
    static void Destroy(Object* object);

protected:
    /// Called by Destroy before the object is queued; false refuses (assets).
    virtual bool MarkDestroying();
    friend class Runtime;
    bool _destroying = false;

private:
    ObjectHandle _handle;
};

} // namespace Engine
