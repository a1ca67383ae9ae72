#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

#include <cstdint>

namespace Engine {

class Collider;
class SceneObject;

struct RaycastHit {
    Ref<Collider> collider;
    Vector3 point{0.0f};
    /// World surface normal at the point, of unit length, facing the ray's side.
    Vector3 normal{0.0f};
    /// World distance from the ray's origin to the point.
    float distance = 0.0f;
    /// Mesh colliders only: the triangle hit and the mesh UV there (-1 and zero otherwise).
    int32_t triangleIndex = -1;
    Vector2 textureCoord{0.0f};

    /// The object of the collider hit; null when there was no hit or it is gone.
    SceneObject* GetSceneObject() const;
};

} // namespace Engine
