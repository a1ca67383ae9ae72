#pragma once
// A bounding-volume tree over the world bounds of the registered colliders, so a ray or sphere
// query tests the few colliders near it instead of all of them. It answers with indices into
// ColliderRegistry::Live() and is brought up to date at the start of each query: rebuilt when the
// registry changed, refitted when a collider's transform moved or its shape fields changed. The
// colliders' transforms are watched (Transform::WatchPose), so while none of them moves a query
// reads no transform, only each collider's shape fields.
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"
#include "engine/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace Engine {

class ColliderTree {
public:
    /// Brings the tree in line with the registry and the colliders' current bounds.
    void Sync();

    /// Indices into Live(), ascending, of colliders whose bounds the ray (unit direction) touches
    /// within maxDistance: exactly those the bounds test of a full walk lets through.
    void CollectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                    std::vector<uint32_t>& indices) const;
    /// The same for bounds the sphere touches.
    void CollectSphere(const Vector3& center, float radius, std::vector<uint32_t>& indices) const;
    /// The world bounds of Live()[index] as of the last Sync: what its Bounds() gives until a
    /// transform or shape changes.
    const MeshBounds& BoundsOf(uint32_t index) const { return _bounds[index]; }

private:
    struct Node {
        MeshBounds bounds;
        uint32_t first = 0; // leaf: its first entry in _items; inner: its second child
        uint32_t count = 0; // leaf: how many items; zero for an inner node (its first child follows it)
    };

    void Rebuild();
    void Store(size_t index);
    uint32_t Build(uint32_t first, uint32_t count, int depth);
    void Refit();
    template <class Touches>
    void Collect(Touches&& touches, std::vector<uint32_t>& indices) const;

    std::vector<Node> _nodes;
    std::vector<uint32_t> _items;    // indices into Live(), grouped by leaf
    std::vector<MeshBounds> _bounds; // per index into Live()
    std::vector<Collider::ShapeKey> _shapes;
    std::vector<uint8_t> _inTree; // per index into Live()
    std::vector<uint64_t> _worldRevisions;
    uint64_t _membership = ~uint64_t(0);
    uint64_t _watchedPose = ~uint64_t(0);
    bool _unsettled = true; // a collider's transform stayed dirty after its bounds were taken
};

} // namespace Engine
