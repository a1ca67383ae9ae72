#pragma once
// A built navigation mesh and its path queries. Nothing about the mesh changes after the build, so a
// rebuild on another thread never touches it. The Detour query keeps its search state between calls,
// though: query from one thread at a time (the main thread).
#include "engine/math/Vector.h"

#include <optional>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;

namespace Engine {

class NavMeshData {
public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    /// Corners of the shortest path from start to end, both included (snapped onto the mesh). Empty when
    /// either point is off the mesh or end cannot be reached from start. Points count as on the mesh
    /// within SearchExtents() of it.
    std::vector<Vector3> FindPath(const Vector3& start, const Vector3& end) const;
    /// The point of the mesh nearest to point, if one lies within maxDistance.
    std::optional<Vector3> SamplePosition(const Vector3& point, float maxDistance) const;

    bool IsValid() const { return _mesh != nullptr && _query != nullptr; }
    int PolygonCount() const { return _polygonCount; }
    /// Half size of the box around a path's start and end that is searched for the mesh.
    const Vector3& SearchExtents() const { return _searchExtents; }

private:
    friend class NavMeshBuilder;
    // Takes ownership of both.
    NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, int polygonCount, const Vector3& searchExtents);

    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    int _polygonCount = 0;
    Vector3 _searchExtents;
};

} // namespace Engine
