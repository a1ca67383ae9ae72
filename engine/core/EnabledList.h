#pragma once
// The enabled instances of one component type, in the order they were last enabled, so a frame
// can find them without walking the scene. A component adds itself in OnEnable and takes itself
// out in OnDisable (and in its destructor, for one freed while enabled). The list is never freed,
// so components that outlive static destruction can still take themselves out. Main thread only.
#include <algorithm>
#include <vector>

namespace Engine {

template <class T>
class EnabledList {
public:
    static const std::vector<T*>& Items() { return Storage(); }

    /// Appends the item, moving it to the end when it is listed already.
    static void Add(T* item) {
        Remove(item);
        Storage().push_back(item);
    }

    static void Remove(T* item) {
        auto& items = Storage();
        auto found = std::find(items.begin(), items.end(), item);
        if (found != items.end()) items.erase(found);
    }

private:
    static std::vector<T*>& Storage() {
        static auto* items = new std::vector<T*>();
        return *items;
    }
};

} // namespace Engine
