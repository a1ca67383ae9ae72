#include "engine/paint/MeshBakeCache.h"

namespace Engine {

std::shared_ptr<const MeshBake> MeshBakeCache::Get(const Mesh& mesh, int width, int height) {
    Key key{mesh.Revision(), width, height};
    {
        std::lock_guard lock(_mutex);
        if (auto it = _bakes.find(key); it != _bakes.end()) return it->second;
    }
    // Bake outside the lock: a bake takes milliseconds and other meshes need not wait for it.
    auto bake = std::make_shared<const MeshBake>(mesh, width, height);
    std::lock_guard lock(_mutex);
    // A miss is the moment to let go of bakes nobody holds any more (surfaces of an unloaded
    // level), so the cache does not grow with every level played.
    std::erase_if(_bakes, [](const auto& entry) { return entry.second.use_count() == 1; });
    return _bakes.emplace(key, std::move(bake)).first->second;
}

size_t MeshBakeCache::Size() const {
    std::lock_guard lock(_mutex);
    return _bakes.size();
}

size_t MeshBakeCache::Prune() {
    std::lock_guard lock(_mutex);
    return std::erase_if(_bakes, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void MeshBakeCache::Clear() {
    std::lock_guard lock(_mutex);
    _bakes.clear();
}

MeshBakeCache& MeshBakeCache::Shared() {
    static MeshBakeCache cache;
    return cache;
}

} // namespace Engine
