/*
 * Grows a box around points and answers containment and overlap queries. An inverted box stands
 * for "nothing", and the size and overlap methods treat it specially.
 */
#pragma once
// Axis-aligned box, used for mesh bounds and for box queries over baked surface points.
#include "engine/math/Vector.h"

#include <algorithm>
#include <limits>

namespace Engine {

struct MeshBounds {
    // Starts inverted so that the first Encapsulate sets both corners.
    Vector3 min{std::numeric_limits<float>::max()};
    // lowest() is needed because min() is the smallest positive float, which would break boxes
    // with negative coordinates.
    Vector3 max{std::numeric_limits<float>::lowest()};

    MeshBounds() = default;
    MeshBounds(const Vector3& minCorner, const Vector3& maxCorner) : min(minCorner), max(maxCorner) {}
    static MeshBounds FromCenterExtents(const Vector3& center, const Vector3& extents) {
        return {center - extents, center + extents};
    }

    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vector3 Center() const { return (min + max) * 0.5f; }
    // Subtracting the inverted starting corners would give a huge negative size, so an empty box
    // reports zero.
    Vector3 Size() const { return IsEmpty() ? Vector3(0.0f) : max - min; }
    Vector3 Extents() const { return Size() * 0.5f; }

    void Encapsulate(const Vector3& point) {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
    bool Contains(const Vector3& point) const {
        return point.x >= min.x && point.y >= min.y && point.z >= min.z && point.x <= max.x &&
               point.y <= max.y && point.z <= max.z;
    }
    // Touching boxes count. Without the empty checks, an inverted 1..-1 box would appear to
    // overlap -2..2.
    bool Intersects(const MeshBounds& other) const {
        return !IsEmpty() && !other.IsEmpty() && min.x <= other.max.x && min.y <= other.max.y &&
               min.z <= other.max.z && other.min.x <= max.x && other.min.y <= max.y && other.min.z <= max.z;
    }
};

} // namespace Engine
