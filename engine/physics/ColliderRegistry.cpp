#include "engine/physics/ColliderRegistry.h"

#include <algorithm>

namespace Engine {

namespace {
std::vector<Collider*>& Storage() {
    // Never freed, so colliders that outlive static destruction can still take themselves out.
    static auto* colliders = new std::vector<Collider*>();
    return *colliders;
}
uint64_t revision = 0;
} // namespace

void ColliderRegistry::Add(Collider& collider) {
    auto& colliders = Storage();
    if (std::find(colliders.begin(), colliders.end(), &collider) == colliders.end()) {
        colliders.push_back(&collider);
        ++revision;
    }
}

void ColliderRegistry::Remove(Collider& collider) {
    // Erasing in place keeps the enable order, which decides ties between equal hits.
    auto& colliders = Storage();
    auto found = std::find(colliders.begin(), colliders.end(), &collider);
    if (found == colliders.end()) return;
    colliders.erase(found);
    ++revision;
}

const std::vector<Collider*>& ColliderRegistry::Live() {
    return Storage();
}

uint64_t ColliderRegistry::Revision() {
    return revision;
}

} // namespace Engine
