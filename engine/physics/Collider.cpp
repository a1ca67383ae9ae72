/*
 * Handles what the shapes share: joining and leaving the registry, and checking query input before
 * the subclass's CastRay or ClosestPoint does the geometry. Enabling also puts a watch on the
 * transform's pose, which lets the collider tree notice movement.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/ColliderRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeMath.h"
#include "engine/services/Log.h"

#include <cmath>

namespace Engine {

namespace {
TypeRegistration<Collider, Component> registration;
}

void Collider::Describe(TypeBuilder<Collider>& type) {
    type.Field("isTrigger", &Collider::isTrigger);
}

Collider::~Collider() {
    // Normally OnDisable has already taken it out; this covers colliders freed by their holder.
    // Their transform may be gone by now, so it stays watched: that costs the tree a look, never
    // a wrong answer.
    if (_registered) ColliderRegistry::Remove(*this);
}

void Collider::OnEnable() {
    ColliderRegistry::Add(*this);
    // The flag pairs each watch with one release, so enabling twice does not watch twice.
    if (!_watching && IsAttached()) {
        GetTransform().WatchPose(true);
        _watching = true;
    }
    _registered = true;
}

void Collider::OnDisable() {
    ColliderRegistry::Remove(*this);
    if (_watching && IsAttached()) GetTransform().WatchPose(false);
    _watching = false;
    _registered = false;
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    float length = glm::length(ray.direction);
    // Negated so that a NaN length fails too.
    if (!(length > 0.0f) || !std::isfinite(length) || !ShapeMath::IsFinite(ray.origin)) {
        Log::Warning("Collider.Raycast: the ray on '" + Name() +
                     "' has a zero or non-finite direction or origin.");
        return false;
    }
    if (!(maxDistance >= 0.0f)) return false;
    Ray unit{ray.origin, ray.direction / length};
    // Filled in place of the caller's hit, which so stays untouched on a miss.
    RaycastHit found;
    if (!CastRay(unit, maxDistance, found) || !(found.distance <= maxDistance)) return false;
    found.collider = Ref<Collider>(const_cast<Collider*>(this));
    hit = found;
    return true;
}

bool Collider::OverlapsSphere(const Vector3& center, float radius) const {
    // Radius 0 is allowed and tests the centre alone.
    if (!(radius >= 0.0f) || !ShapeMath::IsFinite(center)) return false;
    std::optional<Vector3> nearest = ClosestPoint(center);
    if (!nearest) return false;
    Vector3 offset = *nearest - center;
    // Touching counts: an offset of (3, 4, 0) has squared length 25 and passes at radius 5.
    return glm::dot(offset, offset) <= radius * radius;
}

Rigidbody* Collider::AttachedRigidbody() const {
    return IsAttached() ? GetComponentInParent<Rigidbody>() : nullptr;
}

} // namespace Engine
