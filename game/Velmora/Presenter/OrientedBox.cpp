/*
 * Turns a mesh's bounds into a box with its own centre, axes and half sizes, and answers geometric
 * questions about it. FromBounds builds the box in world space and InFrame re-expresses it in
 * another frame; the remaining queries work in whatever space the box is in, so two boxes given to
 * Penetration must share one. Corners numbers the corners by bits, and both Aabb and
 * ZRangeAtHeight build on it.
 */
#include "Velmora/Presenter/OrientedBox.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::Presenter {

OrientedBox OrientedBox::FromBounds(const Engine::MeshBounds& bounds, const Engine::Transform& transform) {
    OrientedBox box;
    // Empty bounds give the default box: zero size at the origin, not at the transform's position.
    if (bounds.IsEmpty()) return box;
    const Engine::Vector3 scale = transform.LossyScale();
    const Engine::Quaternion rotation = transform.Rotation();
    box.centre = transform.TransformPoint(bounds.Center());
    const Engine::Vector3 extents = bounds.Extents();
    for (int i = 0; i < 3; ++i) {
        Engine::Vector3 axis(0.0f);
        axis[i] = 1.0f;
        box.axes[static_cast<size_t>(i)] = rotation * axis;
        // The absolute value keeps half sizes non-negative under a mirroring scale: an extent of
        // 0.5 at scale -2 gives 1.0.
        box.half[i] = extents[i] * std::abs(scale[i]);
    }
    return box;
}

OrientedBox OrientedBox::InFrame(const Engine::Transform& frame) const {
    OrientedBox box = *this;
    const Engine::Quaternion inverse = glm::inverse(frame.Rotation());
    box.centre = inverse * (centre - frame.Position());
    for (auto& axis : box.axes)
        axis = inverse * axis;
    return box;
}

std::array<Engine::Vector3, 8> OrientedBox::Corners() const {
    std::array<Engine::Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index pick the side on x, y and z, so corner 5 lies at +x, -y,
        // +z. ZRangeAtHeight finds edges by this numbering.
        corners[static_cast<size_t>(i)] = centre + axes[0] * (i & 1 ? half.x : -half.x) +
                                          axes[1] * (i & 2 ? half.y : -half.y) +
                                          axes[2] * (i & 4 ? half.z : -half.z);
    }
    return corners;
}

Engine::MeshBounds OrientedBox::Aabb() const {
    Engine::MeshBounds bounds;
    for (const Engine::Vector3& corner : Corners())
        bounds.Encapsulate(corner);
    return bounds;
}

float OrientedBox::Penetration(const OrientedBox& a, const OrientedBox& b) {
    std::array<Engine::Vector3, 15> candidates;
    size_t count = 0;
    for (const auto& axis : a.axes)
        candidates[count++] = axis;
    for (const auto& axis : b.axes)
        candidates[count++] = axis;
    // Two boxes can be apart edge to edge with no face axis showing it, hence the nine cross
    // products; with the six face axes they fill the array.
    for (const auto& u : a.axes)
        for (const auto& v : b.axes)
            candidates[count++] = glm::cross(u, v);
    const auto radius = [](const OrientedBox& box, const Engine::Vector3& axis) {
        return box.half.x * std::abs(glm::dot(box.axes[0], axis)) +
               box.half.y * std::abs(glm::dot(box.axes[1], axis)) +
               box.half.z * std::abs(glm::dot(box.axes[2], axis));
    };
    float smallest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < count; ++i) {
        const float length = glm::length(candidates[i]);
        if (length < 1e-4f) continue; // parallel edges: a face axis covers it
        // Unit length makes the overlaps true distances that can be compared: half sizes 1 and 1
        // with centres 1.5 apart give 0.5.
        const Engine::Vector3 axis = candidates[i] / length;
        const float distance = std::abs(glm::dot(b.centre - a.centre, axis));
        const float overlap = radius(a, axis) + radius(b, axis) - distance;
        // One axis with a gap proves the boxes apart; mere touching also counts as 0.
        if (overlap <= 0.0f) return 0.0f;
        smallest = std::min(smallest, overlap);
    }
    return smallest;
}

bool OrientedBox::ZRangeAtHeight(float y, float& minZ, float& maxZ) const {
    const auto corners = Corners();
    minZ = std::numeric_limits<float>::infinity();
    maxZ = -minZ;
    // The slice's outline runs through the points where the edges cross the height; an edge
    // joins two corners whose indices differ in one bit.
    for (int i = 0; i < 8; ++i) {
        const Engine::Vector3& p = corners[static_cast<size_t>(i)];
        // Corners lying on the height are taken here, because the crossing test below rejects a
        // zero product.
        if (std::abs(p.y - y) < 1e-6f) {
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        for (int bit : {1, 2, 4}) {
            // Going only from the end whose bit is set visits each edge once.
            if (!(i & bit)) continue;
            const Engine::Vector3& q = corners[static_cast<size_t>(i ^ bit)];
            // Past this test the ends lie strictly on opposite sides, so the division below cannot
            // be by zero.
            if ((p.y - y) * (q.y - y) >= 0.0f) continue;
            const float z = p.z + (q.z - p.z) * (y - p.y) / (q.y - p.y);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
        }
    }
    // With no hit the range is still inverted (infinity to minus infinity), so the outputs mean
    // nothing when this is false.
    return minZ <= maxZ;
}

} // namespace Velmora::Presenter
