/*
 * Answers bounds, ray and nearest-point queries for a box that lives in its object's space.
 * CastRay brings the ray into that space, where the box is axis-aligned, and takes the hit back
 * out; ClosestPoint instead works in world space along the object's three axes. No result is kept
 * here, so changed fields count at the next call.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/ShapeMath.h"

#include <cmath>

namespace Engine {

namespace {
TypeRegistration<BoxCollider, Collider> registration;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
    type.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

MeshBounds BoxCollider::LocalBox() const {
    return MeshBounds::FromCenterExtents(center, glm::abs(size) * 0.5f);
}

BoxCollider::ShapeKey BoxCollider::Shape() const {
    // Bounds() reads only these two fields besides the pose, so source and revision stay constant.
    return {center, size, nullptr, 0};
}

MeshBounds BoxCollider::Bounds() const {
    if (!IsAttached()) return {};
    return ShapeMath::TransformBounds(GetTransform().LocalToWorldMatrix(), LocalBox());
}

bool BoxCollider::CastRay(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    if (!IsAttached()) return false;
    Matrix4 localToWorld = GetTransform().LocalToWorldMatrix();
    if (ShapeMath::IsDegenerate(localToWorld)) return false;
    Matrix4 worldToLocal = glm::inverse(localToWorld);
    // An affine map keeps the ray parameter, so t in the box's space is the world distance.
    Vector3 origin = Vector3(worldToLocal * Vector4(ray.origin, 1.0f));
    // Not normalised again: that would make slab.enter a length in the box's space. Under scale 2
    // the direction has length 0.5, and a face 3 local units straight ahead is met at t = 6.
    Vector3 direction = glm::mat3(worldToLocal) * ray.direction;
    MeshBounds box = LocalBox();
    ShapeMath::SlabHit slab;
    if (!ShapeMath::RayBox(origin, direction, box.min, box.max, slab)) return false;
    // A ray starting inside has its entry behind it and is turned away here.
    if (slab.enter < 0.0f || slab.enter > maxDistance || slab.enterAxis < 0) return false;

    Vector3 localNormal(0.0f);
    localNormal[slab.enterAxis] = slab.enterSign;
    hit.distance = slab.enter;
    hit.point = ray.GetPoint(slab.enter);
    hit.normal = ShapeMath::TransformNormal(worldToLocal, localNormal);
    return true;
}

std::optional<Vector3> BoxCollider::ClosestPoint(const Vector3& point) const {
    if (!IsAttached()) return std::nullopt;
    Matrix4 localToWorld = GetTransform().LocalToWorldMatrix();
    Vector3 worldCenter = Vector3(localToWorld * Vector4(center, 1.0f));
    Vector3 halfSize = glm::abs(size) * 0.5f;
    Vector3 offset = point - worldCenter;
    Vector3 nearest = worldCenter;
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        Vector3 column = Vector3(localToWorld[axis]);
        float scale = glm::length(column);
        if (!(scale > 0.0f)) continue; // flattened along this axis
        Vector3 direction = column / scale;
        // Half the side in world units: size 2 under scale 3 gives 3, so a point 5 along this axis
        // is clamped to 3.
        float extent = halfSize[axis] * scale;
        float along = glm::dot(offset, direction);
        if (std::fabs(along) > extent) inside = false;
        nearest += direction * glm::clamp(along, -extent, extent);
    }
    // Rebuilding an inside point from its projections would drift by rounding; it is its own answer.
    return inside ? point : nearest;
}

} // namespace Engine
