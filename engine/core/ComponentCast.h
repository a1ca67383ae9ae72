#pragma once
// Casts of components to the types that lookups ask for (subtypes, interfaces), by small integer
// ids instead of dynamic_cast: the first cast of a concrete type to a wanted type runs
// dynamic_cast once and keeps the pointer offset, every later one is two array reads. Lookups of
// every frame (GetComponent, pointer routing) then cost no string compares of type names.
//
// The offset from a component to its T part is fixed for each concrete type, virtual bases
// included. Main thread only, as lookups are.
#include <climits>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace Engine {

class Component;

class ComponentCast {
public:
    /// The component as a T, or null when it is not one.
    template <class T>
    static T* To(const Component* component);

    /// A dense id per wanted type, given on first use.
    template <class T>
    static uint32_t WantedId() {
        static const uint32_t id = NextWantedId();
        return id;
    }

    /// A dense id per concrete type (from 1); the component keeps its own.
    static uint32_t ConcreteId(const std::type_info& type);

private:
    static constexpr int32_t Unknown = INT32_MIN;
    static constexpr int32_t NoMatch = INT32_MIN + 1;

    static uint32_t NextWantedId();
    static uint32_t ConcreteIdOf(const Component& component);
    static std::vector<int32_t>& Row(uint32_t wanted);
};

template <class T>
T* ComponentCast::To(const Component* component) {
    if (!component) return nullptr;
    std::vector<int32_t>& row = Row(WantedId<T>());
    const uint32_t concrete = ConcreteIdOf(*component);
    if (concrete >= row.size()) row.resize(concrete + 1, Unknown);
    int32_t offset = row[concrete];
    Component* self = const_cast<Component*>(component);
    if (offset == Unknown) {
        T* match = dynamic_cast<T*>(self);
        offset = match ? static_cast<int32_t>(reinterpret_cast<const char*>(match) -
                                              reinterpret_cast<const char*>(self))
                       : NoMatch;
        row[concrete] = offset;
        return match;
    }
    if (offset == NoMatch) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(self) + offset);
}

} // namespace Engine
