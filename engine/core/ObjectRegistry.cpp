/*
 * Hands out slots in a process-wide table and takes them back, so that a handle can be checked
 * against the object it was made for. Add fills a freed slot or appends one, and Remove empties it
 * and raises its generation before offering it for reuse.
 */
#include "engine/core/ObjectRegistry.h"

#include "engine/core/Assert.h"

#include <cstddef>

namespace Engine {

namespace {
// Never freed: objects held by other statics (the asset store) die at exit after this file's
// statics would have, and still unregister.
std::vector<uint32_t>& FreeSlots() {
    static auto* slots = new std::vector<uint32_t>();
    return *slots;
}
// A plain number needs no construction or destruction, so it is usable while other statics are
// being built or torn down.
size_t liveCount = 0;
} // namespace

std::vector<ObjectRegistry::Entry>& ObjectRegistry::Entries() {
    static auto* entries = new std::vector<Entry>(1); // slot 0 stays empty
    return *entries;
}

ObjectHandle ObjectRegistry::Add(Object* object) {
    VELMORA_ASSERT(object != nullptr, "only a live object takes a slot: Add is Object's constructor's, with this");
    auto& entries = Entries();
    auto& free = FreeSlots();
    uint32_t slot;
    if (!free.empty()) {
        // The most recently freed slot is reused first, with the generation Remove left in it.
        slot = free.back();
        free.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries.size());
        // Growing may move the entries, which is why handles hold an index and not an address.
        entries.emplace_back();
    }
    VELMORA_ASSERT(entries[slot].object == nullptr,
                   "a free slot holds no object: a slot goes back to the free list only in Remove, which empties it");
    entries[slot].object = object;
    ++liveCount;
    return {slot, entries[slot].generation};
}

void ObjectRegistry::Remove(ObjectHandle handle) {
    auto& entries = Entries();
    // Slot 0 is the null handle's and must never reach the free list.
    if (handle.slot == 0 || handle.slot >= entries.size()) return;
    Entry& entry = entries[handle.slot];
    VELMORA_ASSERT(entry.generation == handle.generation && entry.object != nullptr,
                   "an object leaves the registry once, with the handle Add gave it: Remove is Object's "
                   "destructor's alone, never called for a copied or stale handle");
    if (entry.generation != handle.generation) return;
    entry.object = nullptr;
    // With slot 5 at generation 2, the next object there gets generation 3, and old handles no
    // longer match.
    ++entry.generation;
    --liveCount;
    FreeSlots().push_back(handle.slot);
}

size_t ObjectRegistry::LiveCount() {
    return liveCount;
}

} // namespace Engine
