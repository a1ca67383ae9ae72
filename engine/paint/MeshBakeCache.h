#pragma once
// Shares bakes between every object that paints the same mesh at the same texture size, and keeps
// them across scene loads, so a level that paints a chair seen before bakes nothing.
//
// The key is the mesh's content (a 64-bit hash of its positions, normals, UVs and indices, with
// their counts) and the texture size: a mesh loaded again, copied or rebuilt with the same data
// finds its bake, and an edited mesh never gets a stale one. Each mesh revision is hashed once.
// Bakes nobody else holds stay cached up to a byte budget, the least recently used going first.
#include "engine/paint/MeshBake.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace Engine {

class MeshBakeCache {
public:
    /// Bytes of bakes that only the cache holds, beyond which the least recently used are dropped.
    static constexpr size_t DefaultBudget = size_t(48) << 20;

    explicit MeshBakeCache(size_t budget = DefaultBudget) : _budget(budget) {}

    /// The cached bake, baking it on first use. Thread-safe; two threads asking at once may both
    /// bake, but both get the one that was stored first.
    std::shared_ptr<const MeshBake> Get(const Mesh& mesh, int width, int height);

    size_t Size() const;
    /// Drops the bakes that only the cache still holds; returns how many.
    size_t Prune();
    void Clear();

    /// The hash of the mesh content that keys its bakes.
    static uint64_t ContentHash(const Mesh& mesh);

    /// The process-wide cache that painting components use.
    static MeshBakeCache& Shared();

private:
    using Key = std::tuple<uint64_t, size_t, size_t, int, int>; // hash, vertices, indices, size
    struct Entry {
        std::shared_ptr<const MeshBake> bake;
        uint64_t lastUse = 0;
    };
    uint64_t HashOf(const Mesh& mesh); // under the lock
    void Trim();                       // under the lock

    mutable std::mutex _mutex;
    std::map<Key, Entry> _bakes;
    std::unordered_map<uint64_t, uint64_t> _hashes; // mesh revision -> content hash
    size_t _budget;
    uint64_t _clock = 0;
};

} // namespace Engine
