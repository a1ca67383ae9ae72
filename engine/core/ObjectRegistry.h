#pragma once
// The table behind every Ref: a slot per live object and a generation per slot. When an object
// dies its slot's generation moves on, so every handle to it reads as null from then on, even
// after the slot is reused. Process-wide and never reset, so a handle from an earlier run or test
// can never resolve to a newer object. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class Object;

struct ObjectHandle {
    uint32_t slot = 0; // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const ObjectHandle&) const = default;
};

class ObjectRegistry {
public:
    static ObjectHandle Add(Object* object);
    static void Remove(ObjectHandle handle);
    static Object* Resolve(ObjectHandle handle) {
        auto& entries = Entries();
        if (handle.slot == 0 || handle.slot >= entries.size()) return nullptr;
        const Entry& entry = entries[handle.slot];
        return entry.generation == handle.generation ? entry.object : nullptr;
    }
    /// Live objects (tests check that nothing is left behind).
    static size_t LiveCount();

private:
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    static std::vector<Entry>& Entries();
};

} // namespace Engine
