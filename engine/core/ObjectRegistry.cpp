#include "engine/core/ObjectRegistry.h"

#include <cstddef>

namespace Engine {

namespace {
// Never freed: objects held by other statics (the asset store) die at exit after this file's
// statics would have, and still unregister.
std::vector<uint32_t>& FreeSlots() {
    static auto* slots = new std::vector<uint32_t>();
    return *slots;
}
size_t liveCount = 0;
} // namespace

std::vector<ObjectRegistry::Entry>& ObjectRegistry::Entries() {
    static auto* entries = new std::vector<Entry>(1); // slot 0 stays empty
    return *entries;
}

ObjectHandle ObjectRegistry::Add(Object* object) {
    auto& entries = Entries();
    auto& free = FreeSlots();
    uint32_t slot;
    if (!free.empty()) {
        slot = free.back();
        free.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries.size());
        entries.emplace_back();
    }
    entries[slot].object = object;
    ++liveCount;
    return {slot, entries[slot].generation};
}

void ObjectRegistry::Remove(ObjectHandle handle) {
    auto& entries = Entries();
    if (handle.slot == 0 || handle.slot >= entries.size()) return;
    Entry& entry = entries[handle.slot];
    if (entry.generation != handle.generation) return;
    entry.object = nullptr;
    ++entry.generation;
    --liveCount;
    FreeSlots().push_back(handle.slot);
}

size_t ObjectRegistry::LiveCount() {
    return liveCount;
}

} // namespace Engine
