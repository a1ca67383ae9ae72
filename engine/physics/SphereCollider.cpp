/*
 * Places an object-space sphere in the world and answers bounds, ray and nearest-point queries on
 * it. WorldCenter and WorldRadius read the transform again at each call, so there is no cached
 * state to refresh, and those three queries start from them. Without an attached object the fields
 * count as world values.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

#include <cmath>

namespace Engine {

namespace {
TypeRegistration<SphereCollider, Collider> registration;
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& type) {
    type.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

Vector3 SphereCollider::WorldCenter() const {
    return IsAttached() ? GetTransform().TransformPoint(center) : center;
}

float SphereCollider::WorldRadius() const {
    if (!IsAttached()) return std::fabs(radius);
    // The matrix columns are the world axes of the object, skew included; LossyScale would miss it.
    Matrix4 localToWorld = GetTransform().LocalToWorldMatrix();
    // Scale (1, 2, 3) with radius 0.5 gives 1.5.
    float scale = std::max({glm::length(Vector3(localToWorld[0])), glm::length(Vector3(localToWorld[1])),
                            glm::length(Vector3(localToWorld[2]))});
    return std::fabs(radius) * scale;
}

SphereCollider::ShapeKey SphereCollider::Shape() const {
    return {center, Vector3(radius), nullptr, 0};
}

MeshBounds SphereCollider::Bounds() const {
    return MeshBounds::FromCenterExtents(WorldCenter(), Vector3(WorldRadius()));
}

bool SphereCollider::CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    Vector3 worldCenter = WorldCenter();
    float worldRadius = WorldRadius();
    // Written negated so a NaN radius fails too; the normal below divides by this radius.
    if (!(worldRadius > 0.0f)) return false;
    Vector3 offset = ray.origin - worldCenter;
    // Solves t*t + 2bt + c = 0, which needs a unit-length direction. Aimed at the center from 3
    // away with radius 1: c = 8, b = -3, discriminant 1, t = 2.
    float c = glm::dot(offset, offset) - worldRadius * worldRadius;
    if (c < 0.0f) return false; // starts inside
    float b = glm::dot(offset, ray.direction);
    float discriminant = b * b - c;
    if (discriminant < 0.0f) return false;
    float t = -b - std::sqrt(discriminant);
    if (t < 0.0f || t > maxDistance) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = (hit.point - worldCenter) / worldRadius;
    return true;
}

std::optional<Vector3> SphereCollider::ClosestPoint(const Vector3& point) const {
    Vector3 worldCenter = WorldCenter();
    float worldRadius = WorldRadius();
    Vector3 offset = point - worldCenter;
    float distance = glm::length(offset);
    // Catches distance 0 as well, so the division below never has a zero divisor.
    if (distance <= worldRadius) return point;
    return worldCenter + offset * (worldRadius / distance);
}

} // namespace Engine
