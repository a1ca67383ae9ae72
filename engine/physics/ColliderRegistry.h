#pragma once
// The colliders that take part in queries: each enters when it is enabled on an active object
// and leaves when that ends, so a query never walks the scene.
#include <cstdint>
#include <vector>

namespace Engine {

class Collider;

class ColliderRegistry {
public:
    /// Adding one that is already there does nothing; so does removing one that is not.
    static void Add(Collider& collider);
    static void Remove(Collider& collider);
    /// In the order they were enabled. Never holds a destroyed collider.
    static const std::vector<Collider*>& Live();
    /// Rises on every change to Live(), so an index into it stays valid while this stays put.
    static uint64_t Revision();
};

} // namespace Engine
