#include "engine/nav/NavMeshData.h"

#if VELMORA_NAVIGATION
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#endif

namespace Engine {

#if VELMORA_NAVIGATION

namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Detour writes points as packed floats");

// Detour clamps the search box into the tile's bounds, so a point far above or below a flat mesh still
// finds a polygon; only a nearest point inside the box counts.
bool FindNearest(const dtNavMeshQuery& query, const Vector3& point, const Vector3& extents, dtPolyRef& ref,
                 Vector3& nearest) {
    dtQueryFilter filter;
    ref = 0;
    if (dtStatusFailed(query.findNearestPoly(&point.x, &extents.x, &filter, &ref, &nearest.x)) || ref == 0) {
        return false;
    }
    Vector3 offset = glm::abs(nearest - point);
    return offset.x <= extents.x && offset.y <= extents.y && offset.z <= extents.z;
}

} // namespace

NavMeshData::NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, int polygonCount,
                         const Vector3& searchExtents)
    : _mesh(mesh), _query(query), _polygonCount(polygonCount), _searchExtents(searchExtents) {}

NavMeshData::~NavMeshData() {
    // The query points into the mesh, so it goes first.
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

std::vector<Vector3> NavMeshData::FindPath(const Vector3& start, const Vector3& end) const {
    if (!IsValid()) return {};
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    Vector3 startOnMesh;
    Vector3 endOnMesh;
    if (!FindNearest(*_query, start, _searchExtents, startRef, startOnMesh) ||
        !FindNearest(*_query, end, _searchExtents, endRef, endOnMesh)) {
        return {};
    }
    dtQueryFilter filter;

    // A path visits a polygon at most once, so this buffer never truncates it; the query's node pool is
    // sized the same way. A partial result therefore always means end is unreachable.
    std::vector<dtPolyRef> polys(static_cast<size_t>(_polygonCount));
    int polyCount = 0;
    dtStatus status = _query->findPath(startRef, endRef, &startOnMesh.x, &endOnMesh.x, &filter, polys.data(),
                                       &polyCount, _polygonCount);
    if (dtStatusFailed(status) || dtStatusDetail(status, DT_PARTIAL_RESULT) || polyCount == 0 ||
        polys[polyCount - 1] != endRef) {
        return {};
    }

    // Each portal adds at most one corner.
    int maxCorners = polyCount + 2;
    std::vector<Vector3> corners(static_cast<size_t>(maxCorners));
    int cornerCount = 0;
    status = _query->findStraightPath(&startOnMesh.x, &endOnMesh.x, polys.data(), polyCount, &corners[0].x,
                                      nullptr, nullptr, &cornerCount, maxCorners);
    if (dtStatusFailed(status)) return {};
    corners.resize(static_cast<size_t>(cornerCount));
    return corners;
}

std::optional<Vector3> NavMeshData::SamplePosition(const Vector3& point, float maxDistance) const {
    if (!IsValid() || !(maxDistance >= 0.0f)) return std::nullopt;
    dtPolyRef ref = 0;
    Vector3 nearest;
    if (!FindNearest(*_query, point, Vector3(maxDistance), ref, nearest)) return std::nullopt;
    // The search box reaches further than maxDistance in its corners.
    if (glm::distance(nearest, point) > maxDistance) return std::nullopt;
    return nearest;
}

#else // without the navigation library no mesh is ever built, so none is queried

NavMeshData::NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, int polygonCount,
                         const Vector3& searchExtents)
    : _mesh(mesh), _query(query), _polygonCount(polygonCount), _searchExtents(searchExtents) {}

NavMeshData::~NavMeshData() = default;

std::vector<Vector3> NavMeshData::FindPath(const Vector3&, const Vector3&) const {
    return {};
}

std::optional<Vector3> NavMeshData::SamplePosition(const Vector3&, float) const {
    return std::nullopt;
}

#endif

} // namespace Engine
