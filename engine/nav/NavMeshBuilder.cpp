/*
 * Bakes triangles into a single-tile Detour navigation mesh by way of Recast voxels. Build
 * validates its input, then runs stages that each feed the next: heightfield, filters, compact
 * heightfield, erosion, regions, contours, polygons, height detail and Detour data. Intermediate
 * results are released once their last reader is done, and smart pointers free the rest on early
 * returns. A failed build gives null and a reason, and the stop flag is only looked at between
 * stages. Without the navigation library, both overloads just report that and give null.
 */
#include "engine/nav/NavMeshBuilder.h"

#include "engine/services/Log.h"

#if VELMORA_NAVIGATION
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace Engine {

#if VELMORA_NAVIGATION

namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Recast reads vertices as packed floats");

// One overload per type, so each object goes back through the library's own matching free
// function.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

template <typename T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Keeps Recast's first error so the failure can name its reason.
class BuildContext : public rcContext {
public:
    // Logging must be on for doLog to be reached; the timers are not needed.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
    }
};

// Contours store 16-bit cell coordinates; past about 16M columns one tile also costs gigabytes.
constexpr int MaxGridSide = 0xfffe;
constexpr int64_t MaxGridColumns = int64_t{4096} * 4096;
// The single-tile query needs at most one search node per polygon; Detour caps the pool here.
constexpr int MaxQueryNodes = 65535;

// NaN and infinity fail too, which a plain comparison with zero would not ensure for infinity.
bool Positive(float value) {
    return std::isfinite(value) && value > 0.0f;
}

// Returns the reason for a refusal, or an empty string when the settings can be used. Cell sizes
// are divisors later on, so zero must not get through.
std::string CheckSettings(const NavBuildSettings& s) {
    if (!Positive(s.cellSize) || !Positive(s.cellHeight)) return "cell size and cell height must be positive";
    if (!Positive(s.agentHeight)) return "agent height must be positive";
    // Written as negated comparisons so that NaN, for which every ordering test is false, is
    // refused as well.
    if (!(s.agentRadius >= 0.0f) || !(s.agentMaxClimb >= 0.0f))
        return "agent radius and climb must not be negative";
    if (!(s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f)) return "max slope must be in [0, 90) degrees";
    return {};
}

// Runs before Recast sees the data, because Recast follows indices into the vertex array without
// checking them. An empty string means the geometry is usable.
std::string CheckGeometry(const NavGeometry& geometry) {
    if (geometry.IsEmpty() || geometry.Vertices().empty()) return "the geometry has no triangles";
    if (geometry.Indices().size() % 3 != 0) return "the index count is not a multiple of three";
    int vertexCount = static_cast<int>(geometry.Vertices().size());
    for (int index : geometry.Indices()) {
        if (index < 0 || index >= vertexCount) {
            return "vertex index " + std::to_string(index) + " is out of range (" +
                   std::to_string(vertexCount) + " vertices)";
        }
    }
    // One NaN or infinite coordinate would spoil the bounds and with them the grid size.
    for (const Vector3& v : geometry.Vertices()) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            return "the geometry has a non-finite vertex";
        }
    }
    // Solid ranges later become pointer offsets into the index and area arrays, so they have to
    // end within the triangles. An empty range is accepted and skipped during rasterization.
    for (const NavGeometry::Solid& solid : geometry.Solids()) {
        if (solid.firstTriangle < 0 || solid.triangleCount < 0 ||
            solid.firstTriangle + solid.triangleCount > geometry.TriangleCount()) {
            return "a solid's triangle range is out of range";
        }
    }
    return {};
}

// Rasterizes a convex closed mesh and fills each of its columns from the lowest to the highest surface.
// Recast only voxelizes surfaces, so without this the floor enclosed by a box taller than the agent
// would stay walkable. The scratch heightfield is aligned to the main grid and spans only the solid.
bool RasterizeSolid(BuildContext& ctx, rcHeightfield& hf, const float* verts, int vertexCount,
                    const int* tris, const unsigned char* areas, int triangleCount, int flagMergeThreshold) {
    float solidMin[3];
    float solidMax[3];
    // Needs at least one triangle, which Build ensures by skipping empty solids. The bounds start
    // from a real vertex and grow only over vertices this solid uses.
    const float* first = &verts[tris[0] * 3];
    std::copy(first, first + 3, solidMin);
    std::copy(first, first + 3, solidMax);
    for (int i = 0; i < triangleCount * 3; ++i) {
        const float* v = &verts[tris[i] * 3];
        for (int k = 0; k < 3; ++k) {
            solidMin[k] = std::min(solidMin[k], v[k]);
            solidMax[k] = std::max(solidMax[k], v[k]);
        }
    }
    // Finds the columns of the main grid that the solid touches. With the grid starting at 0 and
    // 0.2 m cells, a solid from x = 1.1 to 2.5 covers columns 5 to 12, a width of 8. Clamping
    // matters for a solid ending on the far border, where the division can give one column too
    // many.
    int x0 = std::clamp(static_cast<int>(std::floor((solidMin[0] - hf.bmin[0]) / hf.cs)), 0, hf.width - 1);
    int z0 = std::clamp(static_cast<int>(std::floor((solidMin[2] - hf.bmin[2]) / hf.cs)), 0, hf.height - 1);
    int x1 = std::clamp(static_cast<int>(std::floor((solidMax[0] - hf.bmin[0]) / hf.cs)), 0, hf.width - 1);
    int z1 = std::clamp(static_cast<int>(std::floor((solidMax[2] - hf.bmin[2]) / hf.cs)), 0, hf.height - 1);
    int width = x1 - x0 + 1;
    int height = z1 - z0 + 1;
    // The scratch field starts on a column edge of the main grid and shares its floor and cell
    // height, so columns differ only by x0 and z0, and span heights carry over unchanged.
    float bmin[3] = {hf.bmin[0] + static_cast<float>(x0) * hf.cs, hf.bmin[1],
                     hf.bmin[2] + static_cast<float>(z0) * hf.cs};
    float bmax[3] = {bmin[0] + static_cast<float>(width) * hf.cs, hf.bmax[1],
                     bmin[2] + static_cast<float>(height) * hf.cs};

    RecastPtr<rcHeightfield> scratch(rcAllocHeightfield());
    if (!scratch || !rcCreateHeightfield(&ctx, *scratch, width, height, bmin, bmax, hf.cs, hf.ch))
        return false;
    if (!rcRasterizeTriangles(&ctx, verts, vertexCount, tris, areas, triangleCount, *scratch,
                              flagMergeThreshold)) {
        return false;
    }
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            const rcSpan* span = scratch->spans[x + z * width];
            // The bounding rectangle may include columns the solid itself never reaches.
            if (!span) continue;
            unsigned int bottom = span->smin;
            // Spans are linked from bottom to top, so the walk ends on the highest one.
            const rcSpan* top = span;
            for (; span; span = span->next) {
                bottom = std::min(bottom, static_cast<unsigned int>(span->smin));
                top = span;
            }
            // The single span takes the area of the top surface, so a flat lid stays walkable
            // while the floor inside disappears into the fill. rcAddSpan merges it with whatever
            // the main field already holds there.
            if (!rcAddSpan(&ctx, hf, x0 + x, z0 + z, static_cast<unsigned short>(bottom),
                           static_cast<unsigned short>(top->smax), static_cast<unsigned char>(top->area),
                           flagMergeThreshold)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Same build without a cancel flag; the reason for a failure goes to the log instead of the
// caller.
std::shared_ptr<const NavMeshData> NavMeshBuilder::Build(const NavGeometry& geometry,
                                                         const NavBuildSettings& settings) {
    std::string error;
    std::shared_ptr<const NavMeshData> data = Build(geometry, settings, error);
    if (!data) Log::Error("NavMeshBuilder: " + error);
    return data;
}

// On success error is left empty; whenever the result is null, error says why, including after a
// cancellation.
std::shared_ptr<const NavMeshData> NavMeshBuilder::Build(const NavGeometry& geometry,
                                                         const NavBuildSettings& settings, std::string& error,
                                                         const std::atomic<bool>* stop) {
    error.clear();
    error = CheckSettings(settings);
    if (error.empty()) error = CheckGeometry(geometry);
    if (!error.empty()) return nullptr;

    BuildContext ctx;
    // Names the failed stage and, when Recast logged one, its reason.
    auto fail = [&](std::string_view stage) -> std::shared_ptr<const NavMeshData> {
        error = std::string(stage) + " failed";
        if (!ctx.firstError.empty()) error += " (" + ctx.firstError + ")";
        return nullptr;
    };
    // A null stop means the build cannot be cancelled.
    auto stopped = [&] {
        if (!stop || !stop->load()) return false;
        error = "the build was cancelled";
        return true;
    };

    const float cs = settings.cellSize;
    const float ch = settings.cellHeight;
    // Rounding favours caution: clearance and radius go up, climb goes down. The defaults give 20,
    // 4 and 3 cells, so a 0.5 m radius keeps 0.6 m from walls.
    const int walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));
    const float cellArea = cs * cs;

    // Treats the vertex vector as a flat float array, three per vertex; CheckGeometry has already
    // refused an empty one.
    const float* verts = &geometry.Vertices()[0].x;
    const int vertexCount = static_cast<int>(geometry.Vertices().size());
    const int* tris = geometry.Indices().data();
    const int triangleCount = geometry.TriangleCount();

    float bmin[3];
    float bmax[3];
    // Covers every vertex, so a stray one that no triangle uses still enlarges the grid.
    rcCalcBounds(verts, vertexCount, bmin, bmax);
    int gridWidth = 0;
    int gridHeight = 0;
    rcCalcGridSize(bmin, bmax, cs, &gridWidth, &gridHeight);
    // The product is taken in 64 bits because two sides within the limit can overflow an int. A
    // grid of 60000 x 100 passes both tests; 5000 x 5000 passes the first but has 25 million
    // columns and fails the second.
    if (gridWidth > MaxGridSide || gridHeight > MaxGridSide ||
        int64_t{gridWidth} * gridHeight > MaxGridColumns) {
        error = "the geometry spans " + std::to_string(gridWidth) + " x " + std::to_string(gridHeight) +
                " cells, more than one tile holds; use a larger cell size";
        return nullptr;
    }
    // The size is rounded to whole cells, so geometry thinner than half a cell, such as a wall
    // seen edge-on, would otherwise have no columns.
    gridWidth = std::max(gridWidth, 1);
    gridHeight = std::max(gridHeight, 1);

    // Recast only marks the triangles within the slope limit and leaves the others as they are, so
    // they must start as unwalkable.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, settings.agentMaxSlope, verts, vertexCount, tris, triangleCount,
                            areas.data());

    RecastPtr<rcHeightfield> hf(rcAllocHeightfield());
    if (!hf) return fail("allocating the heightfield");
    if (!rcCreateHeightfield(&ctx, *hf, gridWidth, gridHeight, bmin, bmax, cs, ch)) {
        return fail("rcCreateHeightfield");
    }

    // Open triangles in one batch, then every solid on its own.
    std::vector<char> inSolid(static_cast<size_t>(triangleCount), 0);
    // Flags triangles owned by a solid so that they are not also rasterized as open surfaces.
    for (const NavGeometry::Solid& solid : geometry.Solids())
        std::fill_n(inSolid.begin() + solid.firstTriangle, solid.triangleCount, 1);
    std::vector<int> openTris;
    std::vector<unsigned char> openAreas;
    openTris.reserve(static_cast<size_t>(triangleCount) * 3);
    openAreas.reserve(static_cast<size_t>(triangleCount));
    // Keeps openAreas in step with openTris: one area for every three indices.
    for (int t = 0; t < triangleCount; ++t) {
        if (inSolid[static_cast<size_t>(t)]) continue;
        openTris.insert(openTris.end(), tris + t * 3, tris + t * 3 + 3);
        openAreas.push_back(areas[static_cast<size_t>(t)]);
    }
    // The climb doubles as the merge threshold: when spans join and their tops lie within it, the
    // walkable mark survives.
    if (!openAreas.empty() &&
        !rcRasterizeTriangles(&ctx, verts, vertexCount, openTris.data(), openAreas.data(),
                              static_cast<int>(openAreas.size()), *hf, walkableClimb)) {
        return fail("rcRasterizeTriangles");
    }
    for (const NavGeometry::Solid& solid : geometry.Solids()) {
        if (solid.triangleCount == 0) continue;
        // There are three indices but only one area per triangle, so the two offsets differ by a
        // factor of three.
        if (!RasterizeSolid(ctx, *hf, verts, vertexCount, tris + solid.firstTriangle * 3,
                            areas.data() + solid.firstTriangle, solid.triangleCount, walkableClimb)) {
            return fail("rasterizing a solid");
        }
    }
    if (stopped()) return nullptr;

    // The order matters: the first filter makes low obstacles such as kerbs walkable, and the next
    // two must still be able to reject those spans for a ledge or for too little headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *hf);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf) return fail("allocating the compact heightfield");
    if (!rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *hf, *chf)) {
        return fail("rcBuildCompactHeightfield");
    }
    hf.reset();
    // The compact field holds only walkable spans, so zero means that slope, ledges or clearance
    // ruled everything out.
    if (chf->spanCount == 0) {
        error = "the geometry has no walkable surface for this agent";
        return nullptr;
    }
    // Shrinks the ground away from walls before regions are formed, so that the finished polygons
    // can be walked by the agent's centre. A zero radius needs no margin.
    if (walkableRadius > 0 && !rcErodeWalkableArea(&ctx, walkableRadius, *chf)) {
        return fail("rcErodeWalkableArea");
    }
    if (stopped()) return nullptr;

    // rcBuildRegions grows its regions from this distance field, so it has to be computed first,
    // and after erosion. The border size is 0 because a single tile has no neighbours. The areas
    // become cell counts, about 50 and 400 with the defaults.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("rcBuildDistanceField");
    if (!rcBuildRegions(&ctx, *chf, 0, static_cast<int>(settings.minRegionArea / cellArea),
                        static_cast<int>(settings.mergeRegionArea / cellArea))) {
        return fail("rcBuildRegions");
    }
    if (stopped()) return nullptr;

    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours) return fail("allocating the contours");
    // The edge limit is converted from metres to cells, about 60 with the defaults.
    if (!rcBuildContours(&ctx, *chf, settings.maxSimplificationError,
                         static_cast<int>(settings.maxEdgeLength / cs), *contours)) {
        return fail("rcBuildContours");
    }
    // Checked again because erosion and the minimum region area can remove ground that was still
    // there at the earlier span count, such as a ledge narrower than the agent.
    if (contours->nconts == 0) {
        error = "the geometry has no walkable surface for this agent";
        return nullptr;
    }

    RecastPtr<rcPolyMesh> polyMesh(rcAllocPolyMesh());
    if (!polyMesh) return fail("allocating the polygon mesh");
    // Uses Detour's own limit on corners per polygon, since the result is handed to Detour as it
    // is.
    if (!rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *polyMesh)) return fail("rcBuildPolyMesh");
    contours.reset();
    if (polyMesh->npolys == 0) {
        error = "the geometry has no walkable surface for this agent";
        return nullptr;
    }
    RecastPtr<rcPolyMeshDetail> detailMesh(rcAllocPolyMeshDetail());
    if (!detailMesh) return fail("allocating the detail mesh");
    if (!rcBuildPolyMeshDetail(&ctx, *polyMesh, *chf, settings.detailSampleDistance,
                               settings.detailSampleMaxError, *detailMesh)) {
        return fail("rcBuildPolyMeshDetail");
    }
    // The height detail was the last stage to sample the compact heightfield.
    chf.reset();
    if (stopped()) return nullptr;

    // Detour's default filter only passes polygons with some flag set.
    for (int i = 0; i < polyMesh->npolys; ++i)
        polyMesh->flags[i] = polyMesh->areas[i] == RC_NULL_AREA ? 0 : 1;

    // The params only borrow the arrays of polyMesh and detailMesh, so both must live until
    // dtCreateNavMeshData has packed them into the tile. The agent's sizes go in as metres here,
    // not as cells.
    dtNavMeshCreateParams params{};
    params.verts = polyMesh->verts;
    params.vertCount = polyMesh->nverts;
    params.polys = polyMesh->polys;
    params.polyAreas = polyMesh->areas;
    params.polyFlags = polyMesh->flags;
    params.polyCount = polyMesh->npolys;
    params.nvp = polyMesh->nvp;
    params.detailMeshes = detailMesh->meshes;
    params.detailVerts = detailMesh->verts;
    params.detailVertsCount = detailMesh->nverts;
    params.detailTris = detailMesh->tris;
    params.detailTriCount = detailMesh->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, polyMesh->bmin);
    rcVcopy(params.bmax, polyMesh->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;

    unsigned char* tileData = nullptr;
    int tileSize = 0;
    if (!dtCreateNavMeshData(&params, &tileData, &tileSize)) {
        // This call takes no context and so logs no reason; the counts are there to show a mesh
        // that is too large.
        error = "dtCreateNavMeshData failed (" + std::to_string(polyMesh->nverts) + " vertices, " +
                std::to_string(polyMesh->npolys) + " polygons)";
        return nullptr;
    }
    // Saved now because the polygon mesh is released before the query needs its size.
    const int polygonCount = polyMesh->npolys;
    polyMesh.reset();
    detailMesh.reset();

    RecastPtr<dtNavMesh> mesh(dtAllocNavMesh());
    if (!mesh) {
        dtFree(tileData);
        error = "allocating the Detour mesh failed";
        return nullptr;
    }
    // With DT_TILE_FREE_DATA the mesh owns the tile data, but only once init succeeds.
    if (dtStatusFailed(mesh->init(tileData, tileSize, DT_TILE_FREE_DATA))) {
        dtFree(tileData);
        error = "dtNavMesh::init failed";
        return nullptr;
    }
    // The query keeps a pointer to the mesh, so the two have to stay together for as long as it is
    // used.
    RecastPtr<dtNavMeshQuery> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), std::min(polygonCount + 1, MaxQueryNodes)))) {
        error = "dtNavMeshQuery::init failed";
        return nullptr;
    }

    // The defaults give 2 * 0.5 + 0.2 = 1.2 m sideways and 2 m vertically. The added cell keeps
    // the sideways extent above zero for an agent without radius.
    Vector3 searchExtents(2.0f * settings.agentRadius + cs, settings.agentHeight,
                          2.0f * settings.agentRadius + cs);
    // The smart pointers let go only after the data object exists, so they still free both if its
    // allocation throws.
    std::unique_ptr<NavMeshData> data(new NavMeshData(mesh.get(), query.get(), polygonCount, searchExtents));
    mesh.release();
    query.release();
    return data;
}

#else // a build without the navigation library (the WebAssembly one)

// Logs a warning rather than an error, as path-finding is simply absent here and nothing went
// wrong with the geometry.
std::shared_ptr<const NavMeshData> NavMeshBuilder::Build(const NavGeometry& geometry,
                                                         const NavBuildSettings& settings) {
    std::string error;
    Build(geometry, settings, error);
    Log::Warning("NavMeshBuilder: " + error);
    return nullptr;
}

// Ignores the input and always fails with the same reason, so callers handle it like any other
// failed build.
std::shared_ptr<const NavMeshData> NavMeshBuilder::Build(const NavGeometry&, const NavBuildSettings&,
                                                         std::string& error, const std::atomic<bool>*) {
    error = "navigation meshes are not part of this build; characters do not path-find";
    return nullptr;
}

#endif

} // namespace Engine
