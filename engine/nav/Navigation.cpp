/*
 * Keeps one static list of nav mesh surfaces and answers path queries by trying them in the order
 * they were added. Every access goes through Surfaces(), which prunes the list first.
 */
#include "engine/nav/Navigation.h"

#include "engine/core/Ref.h"
#include "engine/nav/NavMeshSurface.h"

#include <algorithm>

namespace Engine {

namespace {
std::vector<Ref<NavMeshSurface>>& Surfaces() {
    static std::vector<Ref<NavMeshSurface>> surfaces;
    // Refs that test false go before anyone sees the list, so FindPath can dereference each entry
    // unchecked and SurfaceCount leaves them out.
    std::erase_if(surfaces, [](const Ref<NavMeshSurface>& s) { return !s; });
    return surfaces;
}
} // namespace

void Navigation::Add(NavMeshSurface& surface) {
    auto& surfaces = Surfaces();
    if (std::find(surfaces.begin(), surfaces.end(), Ref<NavMeshSurface>(&surface)) == surfaces.end()) {
        surfaces.emplace_back(&surface);
    }
}

void Navigation::Remove(NavMeshSurface& surface) {
    std::erase(Surfaces(), Ref<NavMeshSurface>(&surface));
}

std::vector<Vector3> Navigation::FindPath(const Vector3& from, const Vector3& to) {
    for (const Ref<NavMeshSurface>& surface : Surfaces()) {
        std::vector<Vector3> path = surface->FindPath(from, to);
        if (!path.empty()) return path;
    }
    return {};
}

size_t Navigation::SurfaceCount() {
    return Surfaces().size();
}

} // namespace Engine
