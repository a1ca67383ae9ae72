/*
 * Serves baked meshes from a map keyed by content hash, element counts and texture size. Get looks
 * the key up under the mutex, bakes with the mutex released on a miss, then locks again to store
 * the result and trim. One non-recursive mutex guards both maps and the clock, so HashOf and Trim
 * expect the caller to hold it already. A use count of 1 means that only the map still owns a
 * bake, and eviction goes by that.
 */
#include "engine/paint/MeshBakeCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Engine {

namespace {

// Revisions seen by the hash memo before it starts again: meshes of unloaded levels leave their
// revisions behind, and rehashing a live mesh now and then is cheap.
constexpr size_t MaxRememberedRevisions = 4096;

// FNV-1a over 64-bit words: fast, and plenty for telling mesh contents apart.
struct Hasher {
    uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            uint64_t word;
            // Copying through memcpy allows a word to start at an address that isn't 8-byte
            // aligned.
            std::memcpy(&word, p + i, 8);
            value = (value ^ word) * 1099511628211ull;
        }
        // Takes the bytes left over after the whole words: a 12-byte run is hashed as one word and
        // then four single bytes.
        for (; i < bytes; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const std::vector<T>& values) {
        // Hashing the count first marks where each array ends, so moving data from the end of one
        // array to the start of the next changes the input. An empty array still adds its zero
        // count.
        uint64_t count = values.size();
        Add(&count, sizeof count);
        if (!values.empty()) Add(values.data(), values.size() * sizeof(T));
    }
};

} // namespace

uint64_t MeshBakeCache::ContentHash(const Mesh& mesh) {
    Hasher hasher;
    hasher.Add(mesh.Positions());
    hasher.Add(mesh.Normals());
    hasher.Add(mesh.Uvs());
    hasher.Add(mesh.Indices());
    return hasher.value;
}

uint64_t MeshBakeCache::HashOf(const Mesh& mesh) {
    if (auto it = _hashes.find(mesh.Revision()); it != _hashes.end()) return it->second;
    // Forgetting the hashes loses no bakes, because those are keyed by content and are found again
    // after one rehash.
    if (_hashes.size() >= MaxRememberedRevisions) _hashes.clear();
    uint64_t hash = ContentHash(mesh);
    _hashes.emplace(mesh.Revision(), hash);
    return hash;
}

std::shared_ptr<const MeshBake> MeshBakeCache::Get(const Mesh& mesh, int width, int height) {
    Key key;
    {
        std::lock_guard lock(_mutex);
        key = Key{HashOf(mesh), mesh.Positions().size(), mesh.Indices().size(), width, height};
        if (auto it = _bakes.find(key); it != _bakes.end()) {
            it->second.lastUse = ++_clock;
            return it->second.bake;
        }
    }
    // Bake outside the lock: a bake takes milliseconds and other meshes need not wait for it.
    auto bake = std::make_shared<const MeshBake>(mesh, width, height);
    std::lock_guard lock(_mutex);
    // If another thread stored this key meanwhile, emplace keeps that entry and the bake made here
    // is discarded.
    auto [it, added] = _bakes.emplace(key, Entry{std::move(bake), 0});
    it->second.lastUse = ++_clock;
    // This copy must exist before Trim runs: it lifts the use count above 1, so the entry being
    // returned can't be evicted, even when it alone exceeds the budget.
    std::shared_ptr<const MeshBake> result = it->second.bake;
    Trim();
    return result;
}

// Held bakes don't count towards the budget. With a 48 MiB budget and three unheld bakes of 20
// MiB, the sum of 60 is too much, so the oldest goes and the loop stops at 40.
void MeshBakeCache::Trim() {
    size_t unheld = 0;
    for (const auto& [key, entry] : _bakes)
        if (entry.bake.use_count() == 1) unheld += entry.bake->ByteSize();
    while (unheld > _budget) {
        auto oldest = _bakes.end();
        for (auto it = _bakes.begin(); it != _bakes.end(); ++it) {
            if (it->second.bake.use_count() == 1 &&
                (oldest == _bakes.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        }
        if (oldest == _bakes.end()) break;
        unheld -= oldest->second.bake->ByteSize();
        _bakes.erase(oldest);
    }
}

size_t MeshBakeCache::Size() const {
    std::lock_guard lock(_mutex);
    return _bakes.size();
}

size_t MeshBakeCache::Prune() {
    std::lock_guard lock(_mutex);
    return std::erase_if(_bakes, [](const auto& entry) { return entry.second.bake.use_count() == 1; });
}

// Callers that still hold a bake keep it alive through their own pointer, but the next Get for
// that mesh bakes again.
void MeshBakeCache::Clear() {
    std::lock_guard lock(_mutex);
    _bakes.clear();
    _hashes.clear();
}

MeshBakeCache& MeshBakeCache::Shared() {
    static MeshBakeCache cache;
    return cache;
}

} // namespace Engine
