#pragma once
// Queries over the colliders of the running scene: those enabled on active objects whose layer is
// in the mask. Distances are world units along the normalised direction.
#include "engine/math/Vector.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Ray.h"
#include "engine/physics/RaycastHit.h"

#include <limits>
#include <vector>

namespace Engine {

class Collider;
class SceneObject;

/// Whether queries see trigger colliders.
enum class TriggerQuery { Collide, Ignore };

class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// The nearest hit within maxDistance. Ties go to the collider enabled first. A zero or
    /// non-finite direction or origin hits nothing, with a warning.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                        RaycastHit& hit, TriggerQuery triggers = TriggerQuery::Collide);
    static bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit,
                        TriggerQuery triggers = TriggerQuery::Collide);

    /// One hit per collider the ray meets (its nearest), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              LayerMask mask = LayerMask::Everything(),
                                              TriggerQuery triggers = TriggerQuery::Collide);

    /// Every collider that shares a point with the sphere, in the order they were enabled.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                LayerMask mask = LayerMask::Everything(),
                                                TriggerQuery triggers = TriggerQuery::Collide);

    /// The nearest collider under a screen point (pixels, origin bottom-left) seen by the main
    /// camera, between its near and far planes. False, with a warning, when there is no camera.
    static bool PickFromScreen(Vector2 screenPoint, RaycastHit& hit,
                               LayerMask mask = LayerMask::Everything());
    /// The object of that collider, or null.
    static SceneObject* PickFromScreen(Vector2 screenPoint, LayerMask mask = LayerMask::Everything());

    /// Queries go through a bounding-volume tree (the default) or walk every collider; both give
    /// the same answers, the walk is kept as the reference for tests and benchmarks.
    static void UseBroadPhase(bool use);
    static bool UsesBroadPhase();
};

} // namespace Engine
