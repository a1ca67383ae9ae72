#pragma once
// Scenes and path checks shared by the navigation tests.
#include "engine/nav/NavGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace NavTest {

using Engine::NavGeometry;
using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;

/// A 40 x 40 m floor centred on the origin.
inline NavGeometry Floor() {
    NavGeometry geometry;
    geometry.AddFloor({0, 0, 0}, {20, 20});
    return geometry;
}

/// The floor with one box standing on it.
inline NavGeometry FloorWithBox(const Vector3& center, const Vector3& halfExtents, float yawDegrees = 0.0f) {
    NavGeometry geometry = Floor();
    geometry.AddBox({center.x, halfExtents.y, center.z}, halfExtents,
                    glm::angleAxis(glm::radians(yawDegrees), Engine::Vectors::Up));
    return geometry;
}

/// A 30 m wall across x = 0 from z = wallZ - 15 to wallZ + 15. It reaches one edge of the floor, so
/// from (-10, 0, 0) to (10, 0, 0) the only way round is past its other end.
inline NavGeometry FloorWithWallAt(float wallZ) {
    return FloorWithBox({0, 0, wallZ}, {1.0f, 1.5f, 15.0f});
}

inline float PathLength(const std::vector<Vector3>& path) {
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i)
        length += glm::distance(path[i - 1], path[i]);
    return length;
}

/// Whether the segment a-b crosses the rectangle |x| <= half.x, |z| <= half.y (x-z plane).
inline bool SegmentCrossesRect(Vector2 a, Vector2 b, Vector2 half) {
    float t0 = 0.0f;
    float t1 = 1.0f;
    Vector2 d = b - a;
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) {
            if (std::abs(a[axis]) > half[axis]) return false;
            continue;
        }
        float enter = (-half[axis] - a[axis]) / d[axis];
        float exit = (half[axis] - a[axis]) / d[axis];
        if (enter > exit) std::swap(enter, exit);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, exit);
        if (t0 > t1) return false;
    }
    return true;
}

/// Describes the first path segment that crosses the footprint of a box (turned by yawDegrees about
/// its centre), or returns empty when none does.
inline std::string FirstSegmentCrossing(const std::vector<Vector3>& path, const Vector3& center, Vector2 half,
                                        float yawDegrees) {
    Quaternion toLocal = glm::angleAxis(glm::radians(-yawDegrees), Engine::Vectors::Up);
    for (size_t i = 1; i < path.size(); ++i) {
        Vector3 a = toLocal * (path[i - 1] - center);
        Vector3 b = toLocal * (path[i] - center);
        if (SegmentCrossesRect({a.x, a.z}, {b.x, b.z}, half)) return "segment " + std::to_string(i);
    }
    return {};
}

inline float MinZ(const std::vector<Vector3>& path) {
    float z = 1e9f;
    for (const Vector3& p : path)
        z = std::min(z, p.z);
    return z;
}

inline float MaxZ(const std::vector<Vector3>& path) {
    float z = -1e9f;
    for (const Vector3& p : path)
        z = std::max(z, p.z);
    return z;
}

} // namespace NavTest
