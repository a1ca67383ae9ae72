#pragma once
// What a customer needs to know of a chair to hold it or sit in it, read from the chair's shown
// meshes as they are now (whichever details it wears, whatever their shapes): its parts as boxes,
// and from them the floor, the seat's top and front edge, the backrest's front and the armrests,
// all in the frame of a seat (origin on the seat point, +z where the sitter looks).
#include "Velmora/Presenter/OrientedBox.h"

#include <optional>
#include <vector>

namespace Engine {
class SceneObject;
class Transform;
} // namespace Engine

namespace Velmora::Presenter {

class ChairShape {
public:
    /// The meshes shown under chair, seen from frame; those under skip (the customer sitting on
    /// the chair or holding it) are left out, and so are flat ones (decals, shadows).
    static ChairShape Collect(const Engine::SceneObject& chair, const Engine::Transform& frame,
                              const Engine::SceneObject* skip = nullptr);
    /// Parts given directly, already in the frame.
    explicit ChairShape(std::vector<OrientedBox> parts = {});

    const std::vector<OrientedBox>& Parts() const { return _parts; }
    bool IsEmpty() const { return _parts.empty(); }
    Engine::MeshBounds Bounds() const;

    /// The lowest point of the chair: where it stands.
    float Floor() const;
    /// The top of what lies under the seat point (the seat, a cushion on it); 0 without one.
    float SeatTop() const;
    /// How far forward the seat reaches under the sitter's thighs.
    float SeatFront() const;
    /// The front of the backrest at height y behind the sitter (parts across the middle, rising
    /// above the seat); nothing where there is none at that height.
    std::optional<float> BackFront(float y) const;
    /// An armrest's top on one side (-1 left, +1 right): a part beside the sitter, between the
    /// seat and a hand's reach above it, forward of z; its top centre.
    std::optional<Engine::Vector3> ArmrestTop(int side, float fromZ) const;

private:
    std::vector<OrientedBox> _parts;
    std::vector<Engine::MeshBounds> _aabbs; // of each part, in the frame
    std::vector<size_t> _backrest;          // the parts BackFront looks at
    float _seatTop = 0.0f;
};

} // namespace Velmora::Presenter
