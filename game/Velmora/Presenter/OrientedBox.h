#pragma once
// A box turned any way: a mesh's bounds carried into another frame without the growth an
// axis-aligned box suffers when its part is turned. The customers' poses read a chair's parts
// as these, and the checks of a pose measure how deep two of them overlap.
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"

#include <array>

namespace Engine {
class Transform;
}

namespace Velmora::Presenter {

struct OrientedBox {
    Engine::Vector3 centre{0.0f};
    /// Unit axes of the box.
    std::array<Engine::Vector3, 3> axes{Engine::Vectors::Right, Engine::Vectors::Up, Engine::Vectors::Forward};
    /// Half the size along each axis.
    Engine::Vector3 half{0.0f};

    /// The local bounds of a mesh on transform, in world space (the transform's scale included).
    static OrientedBox FromBounds(const Engine::MeshBounds& bounds, const Engine::Transform& transform);
    /// This box seen from frame (world to frame's local space, scale ignored).
    OrientedBox InFrame(const Engine::Transform& frame) const;
    /// The eight corners, in the space the box is in.
    std::array<Engine::Vector3, 8> Corners() const;
    /// The axis-aligned box around it, in its own space.
    Engine::MeshBounds Aabb() const;
    /// How far the two boxes would have to move apart to stop overlapping (0 when they do not):
    /// the smallest overlap over the separating axes of two boxes.
    static float Penetration(const OrientedBox& a, const OrientedBox& b);
    /// The z range of the box's slice at height y, in the space the box is in; false when the
    /// box does not reach that height. Where a slanted backrest's front lies at a given height.
    bool ZRangeAtHeight(float y, float& minZ, float& maxZ) const;
};

} // namespace Velmora::Presenter
