#pragma once
// A sphere in the object's space. Under non-uniform scale it stays a sphere, scaled by the largest
// of the object's axis scales, so it always covers the scaled shape.
#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
public:
    /// Content authors "center" (object space) and "radius". A negative radius counts as its magnitude.
    Vector3 center{0.0f};
    float radius = 0.5f;

    static void Describe(TypeBuilder<SphereCollider>& type);

    Vector3 WorldCenter() const;
    float WorldRadius() const;

    MeshBounds Bounds() const override;
    ShapeKey Shape() const override;
    std::optional<Vector3> ClosestPoint(const Vector3& point) const override;

protected:
    bool CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

} // namespace Engine
