/*
 * Tests the meshes that MeshShapes builds from a MeshShapeDesc, along with the description's
 * clamping and its JSON form. Shapes() supplies a table of descriptions with their expected area,
 * extents and UV island count, and several tests loop over it. Two helpers work in UV space:
 * IslandOfTriangle groups triangles into islands, and ForEachTexelNear visits the texels around a
 * triangle, so that the gaps between islands can be measured in texels. The fixture empties the
 * log before each test because tests count its warnings and errors.
 */
#include "engine/mesh/MeshShapes.h"
#include "engine/math/Mathf.h"
#include "engine/paint/MeshBake.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <numeric>

using namespace Engine;

namespace {

struct ShapeCase {
    const char* name;
    MeshShapeDesc desc;
    size_t islands;
    float area;          // analytic, of the ideal shape
    float areaTolerance; // relative; the tessellation is smaller than the ideal shape
    // Half the size along each axis; the shapes are centred on the origin, so the bounds run from
    // -extents to +extents.
    Vector3 extents;
    // Set where every outward face must point away from the origin. The plane cannot be tested
    // that way: it passes through the origin, so the dot product is 0.
    bool convex;
};

// Sums the parts of a rounded box: six flat faces, twelve quarter cylinders along the edges and
// eight corner pieces that make one sphere. The four edges along one axis together form a full
// cylinder of area 2 * pi * r * length. For a unit cube with r = 0.5 the inner box shrinks to
// nothing and the sphere leaves 4 * pi * 0.25 = pi, the value the fully rounded case uses. r must
// not exceed half the shortest side, or inner turns negative.
float RoundedBoxArea(Vector3 size, float r) {
    Vector3 inner = size - Vector3(2 * r);
    return 2 * (inner.x * inner.y + inner.y * inner.z + inner.z * inner.x) +
           2 * Mathf::Pi * r * (inner.x + inner.y + inner.z) + 4 * Mathf::Pi * r * r;
}

// Flat shapes get a tolerance of 1e-5 because triangles reproduce them exactly; curved ones need
// room, as a regular 32-gon covers only about 99.4 percent of its circle. The box of 1 by 2 by 3
// has the area 2 * (2 + 6 + 3) = 22.
std::vector<ShapeCase> Shapes() {
    const float pi = Mathf::Pi;
    return {
        {"box", MeshShapeDesc::Box({1, 2, 3}, 3), 6, 22.0f, 1e-5f, {0.5f, 1, 1.5f}, true},
        {"cube", MeshShapeDesc::Box({1, 1, 1}), 6, 6.0f, 1e-5f, {0.5f, 0.5f, 0.5f}, true},
        {"cushion",
         MeshShapeDesc::RoundedBox({1.2f, 0.3f, 0.8f}, 0.1f, 8, 2),
         6,
         RoundedBoxArea({1.2f, 0.3f, 0.8f}, 0.1f),
         0.01f,
         {0.6f, 0.15f, 0.4f},
         true},
        {"fully rounded",
         MeshShapeDesc::RoundedBox({1, 1, 1}, 0.5f, 12),
         6,
         pi,
         0.01f,
         {0.5f, 0.5f, 0.5f},
         true},
        {"cylinder",
         MeshShapeDesc::Cylinder(0.5f, 2.0f, 48),
         3,
         2 * pi * 0.5f * 2 + 2 * pi * 0.25f,
         0.01f,
         {0.5f, 1, 0.5f},
         true},
        {"flat cylinder",
         MeshShapeDesc::Cylinder(2.0f, 0.1f, 32),
         3,
         2 * pi * 2 * 0.1f + 2 * pi * 4,
         0.02f,
         {2, 0.05f, 2},
         true},
        {"open tube",
         MeshShapeDesc::Cylinder(0.5f, 1.0f, 48, false),
         1,
         2 * pi * 0.5f,
         0.01f,
         {0.5f, 0.5f, 0.5f},
         false},
        {"sphere",
         MeshShapeDesc::Sphere(0.75f, 48, 24),
         1,
         4 * pi * 0.75f * 0.75f,
         0.01f,
         {0.75f, 0.75f, 0.75f},
         true},
        {"plane", MeshShapeDesc::Plane({3, 1}, 4), 1, 3.0f, 1e-5f, {1.5f, 0, 0.5f}, false},
    };
}

// Triangles joined by shared vertices or identical UVs form one island.
std::vector<size_t> IslandOfTriangle(const Mesh& mesh, size_t& islandCount) {
    // Union-find over vertices: every vertex starts as its own root, and find shortens the chains
    // it walks.
    std::vector<size_t> parent(mesh.VertexCount());
    std::iota(parent.begin(), parent.end(), size_t{0});
    auto find = [&](size_t v) {
        while (parent[v] != v)
            v = parent[v] = parent[parent[v]];
        return v;
    };
    auto join = [&](size_t a, size_t b) { parent[find(a)] = find(b); };
    const auto& idx = mesh.Indices();
    for (size_t i = 0; i < idx.size(); i += 3) {
        join(idx[i], idx[i + 1]);
        join(idx[i], idx[i + 2]);
    }
    // Vertices that are separate in the index list can still share a UV point; joining them by
    // exact UV equality keeps their triangles in one island. The first vertex at a UV stays in the
    // map and later ones join it.
    std::map<std::pair<float, float>, size_t> byUv;
    for (size_t v = 0; v < mesh.VertexCount(); ++v) {
        auto [it, fresh] = byUv.emplace(std::pair{mesh.Uvs()[v].x, mesh.Uvs()[v].y}, v);
        if (!fresh) join(v, it->second);
    }
    std::map<size_t, size_t> ids;
    std::vector<size_t> result;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        size_t root = find(idx[t * 3]);
        // A root seen for the first time gets the next free number, so ids count from 0 in
        // triangle order. Vertices used by no triangle add no island.
        result.push_back(ids.emplace(root, ids.size()).first->second);
    }
    islandCount = ids.size();
    return result;
}

// Texels within `margin` texels of the triangle (a square of half-size margin + 0.5 overlapping it).
template <class Visit>
void ForEachTexelNear(const Vector2 (&uv)[3], int size, float margin, Visit&& visit) {
    Vector2 p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = uv[k] * static_cast<float>(size);
    // Twice the signed area. Zero-area triangles are skipped, and a negative one has two corners
    // swapped so that inside is the positive side of all three edges below.
    float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (area == 0.0f) return;
    if (area < 0.0f) std::swap(p[1], p[2]);
    float half = margin + 0.5f;
    Vector2 lo = glm::min(glm::min(p[0], p[1]), p[2]), hi = glm::max(glm::max(p[0], p[1]), p[2]);
    for (int y = std::max(0, static_cast<int>(lo.y - half) - 1);
         y <= std::min(size - 1, static_cast<int>(hi.y + half)); ++y) {
        for (int x = std::max(0, static_cast<int>(lo.x - half) - 1);
             x <= std::min(size - 1, static_cast<int>(hi.x + half)); ++x) {
            Vector2 c{x + 0.5f, y + 0.5f};
            // The bounding-box test covers the square's own two axes and the loop below the three
            // edge normals; together they decide whether square and triangle overlap. Mere contact
            // does not count.
            if (c.x + half <= lo.x || c.x - half >= hi.x || c.y + half <= lo.y || c.y - half >= hi.y)
                continue;
            bool overlaps = true;
            for (int k = 0; k < 3 && overlaps; ++k) {
                Vector2 a = p[k], b = p[(k + 1) % 3];
                float e = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                // half * (|dx| + |dy|) is the most that e can rise within the square around its
                // centre. For an edge from (0, 0) to (4, 0) with half = 1.5, a centre at y = -0.5
                // gives -2 + 6 = 4 and counts, while y = -1.5 gives -6 + 6 = 0 and does not, so a
                // margin of 1 reaches one texel row beyond the edge.
                overlaps = e + half * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) > 0.0f;
            }
            if (overlaps) visit(x, y);
        }
    }
}

class MeshShapesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
    }
};

using MeshShapeBuild = MeshShapesTest;
using MeshShapeDescription = MeshShapesTest;

} // namespace

TEST_F(MeshShapeBuild, GeometryMatchesTheDescription) {
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        Mesh mesh = MeshShapes::Build(shape.desc);
        ASSERT_TRUE(mesh.IsValid()) << mesh.Problem();
        EXPECT_NEAR(mesh.SurfaceArea(), shape.area, shape.area * shape.areaTolerance);
        // One-sided and tighter than the check above for curved shapes: the tessellation may fall
        // short of the ideal area but exceed it only by rounding.
        EXPECT_LE(mesh.SurfaceArea(), shape.area * (1 + 1e-5f));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh.Bounds().max[axis], shape.extents[axis], 1e-4f);
            EXPECT_NEAR(mesh.Bounds().min[axis], -shape.extents[axis], 1e-4f);
        }
        for (const Vector3& n : mesh.Normals())
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

TEST_F(MeshShapeBuild, FacesWindOutwardsAgreeingWithTheirNormals) {
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        Mesh mesh = MeshShapes::Build(shape.desc);
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
            uint32_t i[3];
            ASSERT_TRUE(mesh.TriangleCorners(t, i[0], i[1], i[2]));
            const auto& p = mesh.Positions();
            Vector3 face = glm::cross(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]);
            // Must stop the test, as normalising a zero vector would fill the checks below with
            // NaN.
            ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t;
            face = glm::normalize(face);
            // 0.5 is the cosine of 60 degrees, which leaves smooth vertex normals room to lean
            // away from the flat face.
            for (uint32_t v : i)
                EXPECT_GT(glm::dot(face, mesh.Normals()[v]), 0.5f) << "triangle " << t;
            if (shape.convex) {
                Vector3 centroid = (p[i[0]] + p[i[1]] + p[i[2]]) / 3.0f;
                EXPECT_GT(glm::dot(face, centroid), 0.0f) << "triangle " << t;
            }
        }
    }
}

TEST_F(MeshShapeBuild, UvsStayInsideTheGutterAndAreNeverMirrored) {
    const float g = MeshShapes::UvGutter;
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        Mesh mesh = MeshShapes::Build(shape.desc);
        for (const Vector2& uv : mesh.Uvs()) {
            EXPECT_GE(uv.x, g - 1e-6f);
            EXPECT_LE(uv.x, 1 - g + 1e-6f);
            EXPECT_GE(uv.y, g - 1e-6f);
            EXPECT_LE(uv.y, 1 - g + 1e-6f);
        }
        // Seen from outside, U runs right and V up; with front faces wound clockwise that makes every
        // triangle's UV area negative. A mirrored face would print its texture backwards.
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
            uint32_t i[3];
            mesh.TriangleCorners(t, i[0], i[1], i[2]);
            Vector2 a = mesh.Uvs()[i[0]], b = mesh.Uvs()[i[1]], c = mesh.Uvs()[i[2]];
            float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            EXPECT_LT(area, 0.0f) << "triangle " << t;
        }
    }
}

TEST_F(MeshShapeBuild, IslandsNeitherOverlapNorTouch) {
    const int size = 512;
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        Mesh mesh = MeshShapes::Build(shape.desc);
        size_t islandCount = 0;
        std::vector<size_t> islandOf = IslandOfTriangle(mesh, islandCount);
        EXPECT_EQ(islandCount, shape.islands);

        // No texel centre lies in two triangles.
        MeshBake bake(mesh, size, size);
        EXPECT_EQ(bake.OverlappingTexels(), 0u);
        EXPECT_GT(bake.CoveredTexels(), 0u);

        // Grown by a texel each, two islands still share no texel: there is room to dilate.
        std::vector<int> owner(size * size, -1);
        size_t clashes = 0;
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
            uint32_t i[3];
            mesh.TriangleCorners(t, i[0], i[1], i[2]);
            Vector2 uv[3] = {mesh.Uvs()[i[0]], mesh.Uvs()[i[1]], mesh.Uvs()[i[2]]};
            ForEachTexelNear(uv, size, 1.0f, [&](int x, int y) {
                int& o = owner[y * size + x];
                // The first triangle to reach a texel claims it for its island. Later triangles of
                // the same island may reach it too; only a second island counts as a clash.
                if (o == -1) {
                    o = static_cast<int>(islandOf[t]);
                } else if (o != static_cast<int>(islandOf[t])) {
                    ++clashes;
                }
            });
        }
        EXPECT_EQ(clashes, 0u);
    }
}

TEST_F(MeshShapeBuild, IslandsOfOneShapeShareATexelDensity) {
    // World area over UV area per island: equal across islands, so no face counts more than another.
    for (const MeshShapeDesc& desc : {MeshShapeDesc::Box({1, 2, 3}), MeshShapeDesc::Box({4, 0.5f, 1}),
                                      MeshShapeDesc::Cylinder(0.5f, 2.0f, 64)}) {
        Mesh mesh = MeshShapes::Build(desc);
        size_t islandCount = 0;
        std::vector<size_t> islandOf = IslandOfTriangle(mesh, islandCount);
        std::vector<double> world(islandCount), uv(islandCount);
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
            uint32_t i[3];
            mesh.TriangleCorners(t, i[0], i[1], i[2]);
            const auto& p = mesh.Positions();
            const auto& u = mesh.Uvs();
            world[islandOf[t]] += 0.5 * glm::length(glm::cross(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]));
            // The absolute value is needed because the UV areas come out negative, as the
            // mirroring test above requires. Box faces of 2, 3 and 6 square units must thus cover
            // UV areas in the ratio 2 : 3 : 6.
            uv[islandOf[t]] += 0.5 * std::fabs((u[i[1]].x - u[i[0]].x) * (u[i[2]].y - u[i[0]].y) -
                                               (u[i[1]].y - u[i[0]].y) * (u[i[2]].x - u[i[0]].x));
        }
        for (size_t k = 1; k < islandCount; ++k)
            EXPECT_NEAR(world[k] / uv[k], world[0] / uv[0], world[0] / uv[0] * 0.01) << desc.ToJson().dump();
    }
}

TEST_F(MeshShapeBuild, SharedMeshesFollowTheNormalisedDescription) {
    MeshShapeDesc a = MeshShapeDesc::Box({1, 2, 3});
    MeshShapeDesc sameBox = a;
    sameBox.radius = 7.0f; // boxes do not use it
    sameBox.rings = 3;
    std::shared_ptr<const Mesh> first = MeshShapes::Shared(a);
    // Compares pointers: equal normalised descriptions return the one cached mesh. A rounded box
    // with radius 0 has the same surface as the box, yet it is a different kind and gets its own
    // mesh.
    EXPECT_EQ(MeshShapes::Shared(sameBox), first);
    EXPECT_NE(MeshShapes::Shared(MeshShapeDesc::Box({1, 2, 3.5f})), first);
    EXPECT_NE(MeshShapes::Shared(MeshShapeDesc::RoundedBox({1, 2, 3}, 0.0f)), first);

    // Copied before the reset because the prune may free the mesh. Revisions are compared rather
    // than addresses since a new mesh could land at the old address.
    uint64_t revision = first->Revision();
    first.reset();
    EXPECT_GE(MeshShapes::PruneShared(), 1u);
    EXPECT_NE(MeshShapes::Shared(a)->Revision(), revision);
}

TEST_F(MeshShapeDescription, OutOfRangeFieldsAreClampedWithAWarning) {
    MeshShapeDesc bad = MeshShapeDesc::RoundedBox({1, -2, 1}, 3.0f, 0);
    EXPECT_FALSE(bad.Problem().empty());
    Mesh mesh = MeshShapes::Build(bad);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_GT(mesh.TriangleCount(), 0u);
    MeshShapeDesc fixed = bad.Normalized();
    EXPECT_TRUE(fixed.Problem().empty());
    EXPECT_LE(fixed.cornerRadius, 0.5f * fixed.size.y);
    EXPECT_GE(fixed.segments, 1);
}

TEST_F(MeshShapeDescription, JsonRoundTripsEveryKind) {
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        nlohmann::json json = shape.desc.ToJson();
        std::optional<MeshShapeDesc> read = MeshShapeDesc::FromJson(json);
        ASSERT_TRUE(read);
        // Normalised on both sides so that fields the kind does not use cannot make the two
        // differ.
        EXPECT_EQ(read->Normalized(), shape.desc.Normalized());
    }
    std::optional<MeshShapeDesc> cushion =
        MeshShapeDesc::FromJson(nlohmann::json::parse(R"({"kind": "roundedBox", "size": [1, 0.3, 1]})"));
    ASSERT_TRUE(cushion);
    EXPECT_EQ(cushion->size, Vector3(1, 0.3f, 1));
    EXPECT_EQ(cushion->cornerRadius, MeshShapeDesc().cornerRadius);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(MeshShapeDescription, MalformedJsonIsRejectedAndLogged) {
    const char* cases[] = {
        R"([1, 2])",
        R"({"size": [1, 1, 1]})",
        R"({"kind": "teapot"})",
        R"({"kind": "box", "size": [1, 1]})",
        R"({"kind": "plane", "size": [1, 1, 1]})",
        R"({"kind": "sphere", "radius": "big"})",
        R"({"kind": "sphere", "rings": 2.5})",
        R"({"kind": "cylinder", "caps": 1})",
    };
    for (const char* text : cases) {
        // Emptied for each text so that every one has to log an error of its own. All the texts
        // parse as JSON; it is FromJson that must turn them down.
        Log::ClearEntries();
        EXPECT_FALSE(MeshShapeDesc::FromJson(nlohmann::json::parse(text))) << text;
        EXPECT_GE(Log::Count(LogLevel::Error), 1u) << text;
    }
}

TEST_F(MeshShapeBuild, ShapingMovesPointsAsDescribedAndKeepsUvsAndTriangles) {
    struct Case {
        const char* name;
        MeshShapeDesc desc;
        float taper, sag, bend;
    };
    const Case cases[] = {
        {"tapered leg", MeshShapeDesc::Cylinder(0.05f, 0.4f, 16), 0.3f, 0.0f, 0.0f},
        {"sagging cushion", MeshShapeDesc::RoundedBox({0.6f, 0.1f, 0.5f}, 0.03f, 6, 6), 0.0f, 0.02f, 0.0f},
        {"bent slat", MeshShapeDesc::RoundedBox({0.6f, 0.08f, 0.03f}, 0.006f, 2, 8), 0.0f, 0.0f, 0.03f},
        {"all three", MeshShapeDesc::Box({0.5f, 0.5f, 0.5f}, 6), 0.2f, 0.05f, -0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshShapeDesc shaped = c.desc;
        shaped.taper = c.taper;
        shaped.sag = c.sag;
        shaped.bend = c.bend;
        EXPECT_TRUE(shaped.Problem().empty()) << shaped.Problem();
        Mesh plain = MeshShapes::Build(c.desc), mesh = MeshShapes::Build(shaped);
        ASSERT_TRUE(mesh.IsValid()) << mesh.Problem();
        // Painting bakes the UV layout: it must be the plain shape's, triangle for triangle.
        EXPECT_EQ(mesh.Uvs(), plain.Uvs());
        EXPECT_EQ(mesh.Indices(), plain.Indices());
        Vector3 half = plain.Bounds().Extents();
        for (size_t v = 0; v < mesh.VertexCount(); ++v) {
            const Vector3 p = plain.Positions()[v], q = mesh.Positions()[v];
            // 0 at the bottom and 1 at the top. With a taper of 0.3 the width factor is 0.7 at the
            // bottom and 1 at the top.
            float up = (p.y + half.y) / (2.0f * half.y);
            float width = 1.0f - c.taper * (1.0f - up);
            // Parabolas that are 1 in the middle and 0 at the ends; max absorbs rounding at the
            // rim. Halfway out the fade is 1 - 0.25 = 0.75, so a bend of 0.03 shifts z by 0.0225
            // there. Sag also scales with up, so it leaves the lowest points in place.
            float fadeX = std::max(0.0f, 1.0f - (p.x / half.x) * (p.x / half.x));
            float fadeZ = std::max(0.0f, 1.0f - (p.z / half.z) * (p.z / half.z));
            EXPECT_NEAR(q.x, p.x * width, 1e-5f);
            EXPECT_NEAR(q.y, p.y - c.sag * up * fadeX * fadeZ, 1e-5f);
            EXPECT_NEAR(q.z, p.z * width + c.bend * fadeX, 1e-5f);
            EXPECT_NEAR(glm::length(mesh.Normals()[v]), 1.0f, 1e-4f);
        }
        // Normals follow the new surface: each still agrees with the faces it belongs to.
        for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
            uint32_t i[3];
            ASSERT_TRUE(mesh.TriangleCorners(t, i[0], i[1], i[2]));
            const auto& p = mesh.Positions();
            Vector3 face = glm::cross(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]);
            if (glm::length(face) < 1e-9f) continue;
            for (uint32_t v : i)
                EXPECT_GT(glm::dot(glm::normalize(face), mesh.Normals()[v]), 0.5f) << "triangle " << t;
        }
    }
}

TEST_F(MeshShapeDescription, ShapingIsClampedAndSplitsTheSharedMeshes) {
    MeshShapeDesc leg = MeshShapeDesc::Cylinder(0.05f, 0.4f);
    MeshShapeDesc bad = leg;
    bad.taper = 2.0f;
    bad.sag = 1.0f; // more than half the height
    EXPECT_EQ(bad.Problem(), "taper out of range, sag out of range");
    EXPECT_FLOAT_EQ(bad.Normalized().taper, 0.9f);
    // The limit follows the height: 0.4 / 2 = 0.2.
    EXPECT_FLOAT_EQ(bad.Normalized().sag, 0.2f);
    MeshShapeDesc plane = MeshShapeDesc::Plane({1, 1});
    plane.bend = 0.3f; // planes are not shaped
    EXPECT_EQ(plane.Normalized(), MeshShapeDesc::Plane({1, 1}));

    MeshShapeDesc tapered = leg;
    tapered.taper = 0.3f;
    EXPECT_NE(MeshShapes::Shared(tapered), MeshShapes::Shared(leg));
    nlohmann::json json = tapered.ToJson();
    EXPECT_FLOAT_EQ(json.at("taper").get<float>(), 0.3f);
    EXPECT_FALSE(json.contains("sag")) << "only the shaping used is written";
    // Equal without normalising: the fields left out of the JSON come back with the values they
    // had.
    EXPECT_EQ(MeshShapeDesc::FromJson(json), tapered);
}
