#pragma once
// The navigation system: the surfaces whose data was added answer path queries.
#include "engine/math/Vector.h"

#include <vector>

namespace Engine {

class NavMeshSurface;

class Navigation {
public:
    static void Add(NavMeshSurface& surface);
    static void Remove(NavMeshSurface& surface);
    /// The first path any added surface finds (corners from start to end), or empty.
    static std::vector<Vector3> FindPath(const Vector3& from, const Vector3& to);
    static size_t SurfaceCount();
};

} // namespace Engine
