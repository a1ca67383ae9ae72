/*
 * Geometry shared by the physics queries and collider shapes: ray, sphere and triangle tests, and
 * the carrying of bounds and normals between spaces. RayTouchesBounds builds on RayBox and adds
 * the distance limits. Bounds tests reject empty bounds first, and touching exactly counts as a
 * hit.
 */
#include "engine/physics/ShapeMath.h"

#include <cmath>
#include <limits>

namespace Engine::ShapeMath {

// Narrows an interval of ray distances axis by axis, and misses once it is empty. From x = -5
// along +x, a box from -1 to 1 gives enter 4, exit 6, axis 0 and sign -1. The interval covers the
// whole line, so enter is negative when the origin is inside, and callers must check the range.
bool RayBox(const Vector3& origin, const Vector3& direction, const Vector3& min, const Vector3& max,
            SlabHit& hit) {
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(direction[axis]) < 1e-12f) {
            // Parallel to this pair of faces: inside the slab for ever, or never.
            if (origin[axis] < min[axis] || origin[axis] > max[axis]) return false;
            continue;
        }
        float inverse = 1.0f / direction[axis];
        float tNear = (min[axis] - origin[axis]) * inverse;
        float tFar = (max[axis] - origin[axis]) * inverse;
        float sign = -1.0f; // entering through the min face when moving up the axis
        if (tNear > tFar) {
            std::swap(tNear, tFar);
            sign = 1.0f;
        }
        if (tNear > enter) {
            enter = tNear;
            enterAxis = axis;
            enterSign = sign;
        }
        exit = std::min(exit, tFar);
        if (enter > exit) return false;
    }
    hit = {enter, exit, enterAxis, enterSign};
    return true;
}

bool RayTouchesBounds(const Vector3& origin, const Vector3& direction, float maxDistance,
                      const MeshBounds& bounds) {
    if (bounds.IsEmpty()) return false;
    SlabHit slab;
    if (!RayBox(origin, direction, bounds.min, bounds.max, slab)) return false;
    // A negative exit puts the box behind the origin. Enter may be negative, since a ray can start
    // inside.
    return slab.exit >= 0.0f && slab.enter <= maxDistance;
}

MeshBounds TransformBounds(const Matrix4& matrix, const MeshBounds& local) {
    if (local.IsEmpty()) return {};
    Vector3 center = Vector3(matrix * Vector4(local.Center(), 1.0f));
    Vector3 extents = local.Extents();
    // Each world extent is the sum of the local extents projected onto that world axis.
    Vector3 world(0.0f);
    // Absolute values keep opposite signs from cancelling. Unit extents turned 45 degrees about z
    // reach about 1.414 along x and y.
    for (int column = 0; column < 3; ++column)
        world += glm::abs(Vector3(matrix[column])) * extents[column];
    return MeshBounds::FromCenterExtents(center, world);
}

bool SphereTouchesBounds(const Vector3& center, float radius, const MeshBounds& bounds) {
    if (bounds.IsEmpty()) return false;
    Vector3 nearest = glm::clamp(center, bounds.min, bounds.max);
    Vector3 offset = center - nearest;
    return glm::dot(offset, offset) <= radius * radius;
}

Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // Finds the Voronoi region of the triangle (corner, edge or face) that holds the point.
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;

    Vector3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;

    float vc = d1 * d4 - d3 * d2;
    // The projection falls within edge ab, and the ratio is how far along it lies. For a (0,0,0),
    // b (4,0,0), c (0,4,0) and p (1,-2,0), d1 is 4 and d3 is -12, giving 0.25 and the point
    // (1,0,0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));

    Vector3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;

    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));

    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));

    float sum = va + vb + vc;
    if (!(std::fabs(sum) > 0.0f)) return a; // a triangle without area
    float v = vb / sum, w = vc / sum;
    return a + ab * v + ac * w;
}

bool IsDegenerate(const Matrix4& matrix) {
    float determinant = glm::determinant(glm::mat3(matrix));
    // The negated comparison makes a NaN determinant count as degenerate.
    return !(std::fabs(determinant) > 1e-12f);
}

Vector3 TransformNormal(const Matrix4& worldToLocal, const Vector3& localNormal) {
    // The transposed inverse keeps normals perpendicular under uneven scale: with x scaled by 2,
    // (1,1,0) becomes (0.5,1,0) before normalising.
    Vector3 normal = glm::transpose(glm::mat3(worldToLocal)) * localNormal;
    float length = glm::length(normal);
    return length > 0.0f ? normal / length : localNormal;
}

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace Engine::ShapeMath
