/*
 * Answers bounds, ray and closest-point queries against a shared triangle mesh placed by the
 * object's transform. Rays are taken into mesh space and the hit is brought back to world space,
 * whereas closest points are measured on triangles moved into world space. Without a mesh or an
 * attached object, queries find nothing.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/ShapeMath.h"

#include <cmath>
#include <limits>

namespace Engine {

namespace {
TypeRegistration<MeshCollider, Collider> registration;
}

MeshCollider::ShapeKey MeshCollider::Shape() const {
    // The mesh pointer and its revision form the key, so a swapped mesh or a new revision gives a
    // different key.
    return {Vector3(0.0f), Vector3(0.0f), _mesh.get(), _mesh ? _mesh->Revision() : 0};
}

MeshBounds MeshCollider::Bounds() const {
    if (!_mesh || !IsAttached() || _mesh->TriangleCount() == 0) return {};
    return ShapeMath::TransformBounds(GetTransform().LocalToWorldMatrix(), _mesh->Bounds());
}

bool MeshCollider::CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (!_mesh || !IsAttached()) return false;
    Matrix4 localToWorld = GetTransform().LocalToWorldMatrix();
    // A flattened transform has no usable inverse, so it is refused before inverting.
    if (ShapeMath::IsDegenerate(localToWorld)) return false;
    Matrix4 worldToLocal = glm::inverse(localToWorld);
    Vector3 origin = Vector3(worldToLocal * Vector4(ray.origin, 1.0f));
    Vector3 direction = glm::mat3(worldToLocal) * ray.direction;
    // The mesh measures along its own unit direction; one world unit is `stretch` mesh units.
    float stretch = glm::length(direction);
    // Written as a negation so that a NaN length is refused too, before it is used as a divisor.
    if (!(stretch > 0.0f) || !std::isfinite(stretch)) return false;
    // With a unit world ray and an object scaled by 2, stretch is 0.5: a limit of 10 becomes 5
    // mesh units, and a hit at 3 is reported as 6.
    float localMax = std::isinf(maxDistance) ? maxDistance : maxDistance * stretch;
    std::optional<MeshRaycastHit> found = _mesh->Raycast(origin, direction, localMax);
    if (!found) return false;

    hit.distance = found->distance / stretch;
    hit.point = Vector3(localToWorld * Vector4(found->point, 1.0f));
    // The face normal, as physics sees the surface; it always faces the ray (front faces only).
    hit.normal = ShapeMath::TransformNormal(worldToLocal, found->faceNormal);
    hit.triangleIndex = static_cast<int32_t>(found->triangle);
    hit.textureCoord = found->uv;
    return true;
}

std::optional<Vector3> MeshCollider::ClosestPoint(const Vector3& point) const {
    if (!_mesh || !IsAttached()) return std::nullopt;
    Matrix4 localToWorld = GetTransform().LocalToWorldMatrix();
    const std::vector<Vector3>& positions = _mesh->Positions();
    // Stays empty when no triangle gives a usable distance, as with a mesh that has none.
    std::optional<Vector3> nearest;
    float best = std::numeric_limits<float>::infinity();
    // In world space, since non-uniform scale does not keep distances.
    for (size_t triangle = 0; triangle < _mesh->TriangleCount(); ++triangle) {
        uint32_t i0, i1, i2;
        if (!_mesh->TriangleCorners(triangle, i0, i1, i2)) continue;
        Vector3 a = Vector3(localToWorld * Vector4(positions[i0], 1.0f));
        Vector3 b = Vector3(localToWorld * Vector4(positions[i1], 1.0f));
        Vector3 c = Vector3(localToWorld * Vector4(positions[i2], 1.0f));
        Vector3 candidate = ShapeMath::ClosestPointOnTriangle(point, a, b, c);
        Vector3 offset = candidate - point;
        float distance = glm::dot(offset, offset);
        // Squared distances order the same way as true ones. On a tie the earlier triangle stays.
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

} // namespace Engine
