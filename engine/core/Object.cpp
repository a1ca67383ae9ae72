/*
 * Ties an object's registry slot to its lifetime and turns destroy requests into entries in the
 * current runtime's queue.
 */
#include "engine/core/Object.h"

#include "engine/core/Runtime.h"
#include "engine/services/Log.h"

namespace Engine {

Object::Object() : _handle(ObjectRegistry::Add(this)) {}

Object::~Object() {
    ObjectRegistry::Remove(_handle);
}

bool Object::MarkDestroying() {
    return true;
}

void Object::Destroy(Object* object) {
    if (!object || object->_destroying) return;
    if (!object->MarkDestroying()) return;
    Runtime* runtime = Runtime::Current();
    if (!runtime) {
        Log::Error("Destroy: no runtime is running; '" + object->Name() + "' stays.");
        return;
    }
    // Set before queueing, so a repeated Destroy stops at the first check above.
    object->_destroying = true;
    runtime->QueueDestroy(*object);
}

} // namespace Engine
