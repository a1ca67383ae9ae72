#pragma once
// Marks an object as a body for the game's own movement code. There is no simulation: the flags
// are authored and read, nothing more.
#include "engine/core/Component.h"

namespace Engine {

template <class T>
class TypeBuilder;

class Rigidbody : public Component {
public:
    /// Content authors "isKinematic" and "useGravity".
    bool isKinematic = false;
    bool useGravity = true;

    static void Describe(TypeBuilder<Rigidbody>& type);
};

} // namespace Engine
