#pragma once
// Shares bakes between every object that paints the same mesh at the same texture size.
//
// The key is the mesh's Revision, a stamp no two mesh contents share in one run: unlike a pointer
// it is never reused after a mesh dies, and editing a mesh gives it a new one, so a stale bake is
// never returned. Objects naming the same shape share one mesh (MeshShapes::Shared) and hence one
// bake.
#include "engine/paint/MeshBake.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace Engine {

class MeshBakeCache {
public:
    /// The cached bake, baking it on first use (a miss also drops the bakes nobody else holds). Thread-safe; two threads asking at once may both
    /// bake, but both get the one that was stored first.
    std::shared_ptr<const MeshBake> Get(const Mesh& mesh, int width, int height);

    size_t Size() const;
    /// Drops the bakes that only the cache still holds (old revisions, objects gone); returns how many.
    size_t Prune();
    void Clear();

    /// The process-wide cache that painting components use.
    static MeshBakeCache& Shared();

private:
    using Key = std::tuple<uint64_t, int, int>;
    mutable std::mutex _mutex;
    std::map<Key, std::shared_ptr<const MeshBake>> _bakes;
};

} // namespace Engine
