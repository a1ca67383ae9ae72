/*
 * Turns a chair's shown meshes into boxes in a seat's frame and answers measurements from them.
 * Collect walks the hierarchy and hands the boxes to the constructor, which works out their
 * axis-aligned bounds, then the seat top, then the backrest parts, each step using the one before.
 * The queries only read that state, so a chair that changes its details needs a new ChairShape.
 */
#include "Velmora/Presenter/ChairShape.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <limits>

namespace Velmora::Presenter {

namespace {
// The band across the middle of the seat that the sitter's back and thighs cover.
constexpr float MiddleHalfWidth = 0.16f;
// Parts of a seat lie this far below its top at most; a backrest rises higher than this above it.
constexpr float SeatThickness = 0.2f;

// An inactive or skipped object ends the walk there, so nothing below it is collected either.
// Flatness is judged on the mesh's own size, before scaling.
void CollectParts(const Engine::SceneObject& object, const Engine::Transform& frame,
                  const Engine::SceneObject* skip, std::vector<OrientedBox>& parts) {
    if (&object == skip || !object.ActiveInHierarchy()) return;
    const auto* filter = object.GetComponent<Engine::MeshFilter>();
    const auto* renderer = object.GetComponent<Engine::MeshRenderer>();
    if (filter && renderer && renderer->IsEnabled()) {
        const Engine::MeshBounds& bounds = filter->GetMesh()->Bounds();
        const Engine::Vector3 size = bounds.Size();
        if (!bounds.IsEmpty() && std::min({size.x, size.y, size.z}) > 0.002f)
            parts.push_back(OrientedBox::FromBounds(bounds, object.GetTransform()).InFrame(frame));
    }
    for (const auto& child : object.Children())
        CollectParts(*child, frame, skip, parts);
}

bool Overlaps(float minA, float maxA, float minB, float maxB) {
    return minA <= maxB && minB <= maxA;
}
} // namespace

ChairShape ChairShape::Collect(const Engine::SceneObject& chair, const Engine::Transform& frame,
                               const Engine::SceneObject* skip) {
    std::vector<OrientedBox> parts;
    CollectParts(chair, frame, skip, parts);
    return ChairShape(std::move(parts));
}

// The loops read _parts because the parameter has already been moved from. _backrest stores
// indices that serve both _parts and _aabbs, so the two must keep the same order.
ChairShape::ChairShape(std::vector<OrientedBox> parts) : _parts(std::move(parts)) {
    for (const OrientedBox& part : _parts)
        _aabbs.push_back(part.Aabb());
    float top = std::numeric_limits<float>::lowest();
    for (const Engine::MeshBounds& b : _aabbs) {
        // Testing a point at the box's own min.y leaves only x and z to decide. A seat from -0.08
        // to 0.01 and a cushion from 0.01 to 0.06 both pass, giving 0.06.
        if (b.Contains(Engine::Vector3(0.0f, b.min.y, 0.0f)) && b.min.y < 0.05f && b.max.y < SeatThickness &&
            b.max.y > -SeatThickness)
            top = std::max(top, b.max.y);
    }
    _seatTop = top == std::numeric_limits<float>::lowest() ? 0.0f : top;
    for (size_t i = 0; i < _aabbs.size(); ++i) {
        const Engine::MeshBounds& b = _aabbs[i];
        if (Overlaps(b.min.x, b.max.x, -MiddleHalfWidth, MiddleHalfWidth) && b.max.y >= _seatTop + SeatThickness &&
            b.Center().z < 0.0f)
            _backrest.push_back(i);
    }
}

Engine::MeshBounds ChairShape::Bounds() const {
    Engine::MeshBounds all;
    for (const Engine::MeshBounds& b : _aabbs) {
        all.Encapsulate(b.min);
        all.Encapsulate(b.max);
    }
    return all;
}

float ChairShape::Floor() const {
    const Engine::MeshBounds all = Bounds();
    return all.IsEmpty() ? -0.45f : all.min.y;
}

float ChairShape::SeatTop() const {
    return _seatTop;
}

float ChairShape::SeatFront() const {
    const float top = _seatTop;
    float front = std::numeric_limits<float>::lowest();
    for (const Engine::MeshBounds& b : _aabbs) {
        if (Overlaps(b.min.x, b.max.x, -MiddleHalfWidth, MiddleHalfWidth) && b.max.y <= top + 0.02f &&
            b.max.y >= top - SeatThickness && b.max.z > 0.0f)
            front = std::max(front, b.max.z);
    }
    return front == std::numeric_limits<float>::lowest() ? 0.15f : front;
}

std::optional<float> ChairShape::BackFront(float y) const {
    std::optional<float> front;
    for (size_t i : _backrest) {
        float minZ = 0.0f, maxZ = 0.0f;
        // A part reaching further forward than 0.1 at this height is not counted as something to
        // lean on.
        if (!_parts[i].ZRangeAtHeight(y, minZ, maxZ) || maxZ > 0.1f) continue;
        front = front ? std::max(*front, maxZ) : maxZ;
    }
    return front;
}

std::optional<Engine::Vector3> ChairShape::ArmrestTop(int side, float fromZ) const {
    const float top = _seatTop;
    std::optional<Engine::Vector3> best;
    for (const Engine::MeshBounds& b : _aabbs) {
        // Multiplying by side makes one test serve both sides: for side -1, a centre at x -0.25
        // gives 0.25 and passes.
        const float x = b.Center().x;
        if (x * static_cast<float>(side) < 0.2f || b.max.y < top + 0.1f || b.max.y > top + 0.45f ||
            b.max.z < fromZ + 0.1f || b.Size().z < 0.15f)
            continue;
        // The highest such part is the pad the hand rests on, not the post under it.
        if (best && best->y >= b.max.y) continue;
        // The 0.15 minimum length above keeps the clamp's limits in order. With fromZ 0 and a pad
        // from -0.2 to 0.2, the wanted 0.25 becomes 0.15.
        best = Engine::Vector3(x, b.max.y, std::clamp(fromZ + 0.25f, b.min.z + 0.05f, b.max.z - 0.05f));
    }
    return best;
}

} // namespace Velmora::Presenter
