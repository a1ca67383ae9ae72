#include "engine/physics/ColliderTree.h"

#include "engine/core/Transform.h"
#include "engine/physics/ColliderRegistry.h"
#include "engine/physics/ShapeMath.h"

#include <algorithm>

namespace Engine {

namespace {

constexpr uint32_t LeafSize = 4;
constexpr int MaxDepth = 48;

// Between frames the renderer pushes the query's data out of the caches, and a tree walk or a
// loop over scattered colliders then waits for one load after another. Asking for a small block
// of lines up front lets those loads overlap; larger blocks are left to the walk.
constexpr size_t MaxPrefetchBytes = 4096;

void Prefetch(const void* data, size_t bytes) {
    if (bytes > MaxPrefetchBytes) return;
    const char* at = static_cast<const char*>(data);
    for (size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(at + offset);
}

MeshBounds Union(const MeshBounds& a, const MeshBounds& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

} // namespace

void ColliderTree::Sync() {
    const std::vector<Collider*>& live = ColliderRegistry::Live();
    if (_membership != ColliderRegistry::Revision() || _bounds.size() != live.size()) {
        Rebuild();
        return;
    }
    // Every collider's transform was clean after the last look, and a clean watched pose that goes
    // stale raises the watched revision: while it stays put and none was left dirty, no transform
    // needs a look.
    const uint64_t watched = Transform::WatchedPoseRevision();
    const bool moved = _watchedPose != watched || _unsettled;
    if (live.size() * 2 * 64 <= MaxPrefetchBytes) {
        // The vtable pointer and the shape fields that follow the base's.
        for (const Collider* collider : live) {
            __builtin_prefetch(collider);
            __builtin_prefetch(reinterpret_cast<const char*>(collider) + sizeof(Collider));
        }
    }
    Prefetch(_shapes.data(), _shapes.size() * sizeof(Collider::ShapeKey));
    bool changed = false;
    bool unsettled = false;
    // Shape fields are plain fields, so each query compares them; only colliders whose shape or
    // world pose changed compute their bounds again.
    for (size_t i = 0; i < live.size(); ++i) {
        bool stale = !(live[i]->Shape() == _shapes[i]);
        if (!stale && moved) {
            const Transform& transform = live[i]->GetTransform();
            stale = transform.WorldPoseDirty() || transform.WorldRevision() != _worldRevisions[i];
        }
        if (stale) {
            Store(i);
            changed = true;
        }
        if (moved || stale) unsettled = unsettled || live[i]->GetTransform().WorldPoseDirty();
    }
    _watchedPose = watched;
    _unsettled = unsettled;
    if (changed) Refit();
}

void ColliderTree::Store(size_t index) {
    const Collider& collider = *ColliderRegistry::Live()[index];
    _shapes[index] = collider.Shape();
    _bounds[index] = collider.Bounds(); // brings the world pose up to date
    _worldRevisions[index] = collider.GetTransform().WorldRevision();
}

void ColliderTree::Rebuild() {
    const std::vector<Collider*>& live = ColliderRegistry::Live();
    _bounds.resize(live.size());
    _shapes.resize(live.size());
    _worldRevisions.resize(live.size());
    _inTree.assign(live.size(), 0);
    _items.clear();
    for (size_t i = 0; i < live.size(); ++i) {
        Store(i);
        // A collider without bounds is never touched by a query; it stays out of the tree.
        if (_bounds[i].IsEmpty()) continue;
        _items.push_back(static_cast<uint32_t>(i));
        _inTree[i] = 1;
    }
    _nodes.clear();
    if (!_items.empty()) Build(0, static_cast<uint32_t>(_items.size()), 0);
    _membership = ColliderRegistry::Revision();
    _watchedPose = Transform::WatchedPoseRevision();
    _unsettled = false;
    for (const Collider* collider : live)
        _unsettled = _unsettled || collider->GetTransform().WorldPoseDirty();
}

uint32_t ColliderTree::Build(uint32_t first, uint32_t count, int depth) {
    uint32_t index = static_cast<uint32_t>(_nodes.size());
    _nodes.push_back({});
    MeshBounds bounds, centers;
    for (uint32_t i = first; i < first + count; ++i) {
        bounds = Union(bounds, _bounds[_items[i]]);
        centers.Encapsulate(_bounds[_items[i]].Center());
    }
    _nodes[index].bounds = bounds;
    if (count <= LeafSize || depth >= MaxDepth) {
        _nodes[index].first = first;
        _nodes[index].count = count;
        return index;
    }
    // Split at the median along the widest spread of centres.
    Vector3 spread = centers.max - centers.min;
    int axis = spread.y > spread.x ? 1 : 0;
    if (spread.z > spread[axis]) axis = 2;
    uint32_t half = count / 2;
    auto begin = _items.begin() + first;
    std::nth_element(begin, begin + half, begin + count, [&](uint32_t a, uint32_t b) {
        return _bounds[a].Center()[axis] < _bounds[b].Center()[axis];
    });
    Build(first, half, depth + 1);
    uint32_t second = Build(first + half, count - half, depth + 1);
    _nodes[index].first = second;
    return index;
}

void ColliderTree::Refit() {
    // A bounds that became empty keeps its leaf slot; the queries skip it as the walk would.
    for (size_t n = _nodes.size(); n-- > 0;) {
        Node& node = _nodes[n];
        if (node.count > 0) {
            MeshBounds bounds;
            for (uint32_t i = node.first; i < node.first + node.count; ++i)
                bounds = Union(bounds, _bounds[_items[i]]);
            node.bounds = bounds;
        } else {
            node.bounds = Union(_nodes[n + 1].bounds, _nodes[node.first].bounds);
        }
    }
    // Colliders that gained bounds since the build are not in the tree: build again.
    for (size_t i = 0; i < _bounds.size(); ++i) {
        if (!_inTree[i] && !_bounds[i].IsEmpty()) {
            Rebuild();
            return;
        }
    }
}

template <class Touches>
void ColliderTree::Collect(Touches&& touches, std::vector<uint32_t>& indices) const {
    indices.clear();
    if (_nodes.empty()) return;
    Prefetch(_nodes.data(), _nodes.size() * sizeof(Node));
    Prefetch(_bounds.data(), _bounds.size() * sizeof(MeshBounds));
    Prefetch(_items.data(), _items.size() * sizeof(uint32_t));
    uint32_t stack[MaxDepth * 2 + 4];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = _nodes[stack[--top]];
        if (!touches(node.bounds)) continue;
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                if (touches(_bounds[_items[i]])) indices.push_back(_items[i]);
            }
        } else {
            stack[top++] = node.first;
            stack[top++] = static_cast<uint32_t>(&node - _nodes.data()) + 1;
        }
    }
    // The walk's order is the registry's; ties between equal hits depend on it.
    std::sort(indices.begin(), indices.end());
}

void ColliderTree::CollectRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                              std::vector<uint32_t>& indices) const {
    Collect(
        [&](const MeshBounds& bounds) {
            return ShapeMath::RayTouchesBounds(origin, direction, maxDistance, bounds);
        },
        indices);
}

void ColliderTree::CollectSphere(const Vector3& center, float radius, std::vector<uint32_t>& indices) const {
    Collect([&](const MeshBounds& bounds) { return ShapeMath::SphereTouchesBounds(center, radius, bounds); },
            indices);
}

} // namespace Engine
