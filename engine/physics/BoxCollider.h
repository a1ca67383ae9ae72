#pragma once
// A box in the object's space, turned and scaled (non-uniformly too) with the object.
#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    /// Content authors "center" and "size", in the object's space. A negative size counts as its
    /// magnitude.
    Vector3 center{0.0f};
    Vector3 size{1.0f};

    static void Describe(TypeBuilder<BoxCollider>& type);

    MeshBounds Bounds() const override;
    ShapeKey Shape() const override;
    /// Exact under rotation and scale; under the skew of a rotated, non-uniformly scaled parent the
    /// box is treated as the nearest unskewed one.
    std::optional<Vector3> ClosestPoint(const Vector3& point) const override;

protected:
    bool CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

private:
    MeshBounds LocalBox() const;
};

} // namespace Engine
