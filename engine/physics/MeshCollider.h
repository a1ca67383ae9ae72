#pragma once
// A triangle mesh as a collider, in the object's space. Rays hit faces from the front only (the
// side their winding faces), as the renderer draws them.
#include "engine/physics/Collider.h"

#include <memory>

namespace Engine {

class Mesh;

class MeshCollider : public Collider {
public:
    const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
    /// Shared, not copied: the collider reads the mesh on every query. Null clears it. Set in code
    /// for now; content will name the mesh once meshes are assets.
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }

    MeshBounds Bounds() const override;
    ShapeKey Shape() const override;
    /// The nearest point on the surface (a point inside a closed mesh is not "in" it).
    std::optional<Vector3> ClosestPoint(const Vector3& point) const override;

protected:
    bool CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

private:
    std::shared_ptr<const Mesh> _mesh;
};

} // namespace Engine
