/*
 * Resolves a hit's collider reference to its scene object, or null if detached.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/physics/Collider.h"

namespace Engine {

SceneObject* RaycastHit::GetSceneObject() const {
    Collider* hit = collider.Get();
    return hit && hit->IsAttached() ? &hit->GetSceneObject() : nullptr;
}

} // namespace Engine
