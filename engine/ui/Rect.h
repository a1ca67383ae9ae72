#pragma once
#include "engine/math/Vector.h"

#include <algorithm>

namespace Engine {

/// An axis-aligned rectangle: its lower-left corner and its size. In screen terms y grows upwards.
struct Rect {
    Vector2 min{0.0f};
    Vector2 size{0.0f};

    constexpr Rect() = default;
    constexpr Rect(Vector2 minCorner, Vector2 rectSize) : min(minCorner), size(rectSize) {}
    static Rect FromCorners(Vector2 a, Vector2 b) {
        Vector2 lower = glm::min(a, b);
        return Rect(lower, glm::max(a, b) - lower);
    }

    Vector2 Max() const { return min + size; }
    Vector2 Center() const { return min + size * 0.5f; }
    float Width() const { return size.x; }
    float Height() const { return size.y; }
    /// No area: nothing can be inside it.
    bool IsEmpty() const { return !(size.x > 0.0f && size.y > 0.0f); }
    /// Edges included, so a point on a shared border hits both neighbours (the top one wins).
    bool Contains(Vector2 point) const {
        return !IsEmpty() && point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x &&
               point.y <= min.y + size.y;
    }

    bool operator==(const Rect&) const = default;
};

} // namespace Engine
