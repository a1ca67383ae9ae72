#include "engine/paint/MeshBake.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/paint/MeshBakeCache.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

using namespace Engine;

namespace {

class MeshBakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
    }
};

using MeshBakeRaster = MeshBakeTest;
using MeshBakeCacheTest = MeshBakeTest;

// A flat mesh whose positions are its UVs in texel units, so a baked point reads as a spot in the
// texture: the texel centre when the centre is covered, the nearest covered spot otherwise.
Mesh FlatMesh(std::vector<Vector2> uvs, std::vector<uint32_t> indices, int size) {
    std::vector<Vector3> positions;
    for (const Vector2& uv : uvs)
        positions.emplace_back(uv.x * size, uv.y * size, 0.0f);
    return Mesh(std::move(positions), std::move(indices), {}, std::move(uvs));
}

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

float DistanceToTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    auto side = [](Vector2 o, Vector2 d, Vector2 q) {
        return (d.x - o.x) * (q.y - o.y) - (d.y - o.y) * (q.x - o.x);
    };
    float s0 = side(a, b, p), s1 = side(b, c, p), s2 = side(c, a, p);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return 0.0f;
    return std::min({DistanceToSegment(p, a, b), DistanceToSegment(p, b, c), DistanceToSegment(p, c, a)});
}

struct BakedTexel {
    int x, y;
    Vector3 point, normal;
};

std::vector<BakedTexel> Texels(const MeshBake& bake) {
    std::vector<BakedTexel> texels;
    bake.Points().ForEach([&](size_t record, const Vector3& point) {
        uint32_t t = bake.Points().Texel(record);
        texels.push_back({static_cast<int>(t % bake.Width()), static_cast<int>(t / bake.Width()), point,
                          bake.Points().Normal(record)});
    });
    return texels;
}

} // namespace

TEST_F(MeshBakeRaster, QuadsClaimEachOverlappedTexelOnce) {
    // Both diagonals and both windings; edges on texel borders, through texel centres and in
    // between. A texel is covered when its square overlaps the quad, with the nearest point of it.
    struct Case {
        int size;
        float lo, hi; // in texels
        bool antiDiagonal, flipped;
    };
    const Case cases[] = {
        {16, 2, 10, false, false},      {16, 2, 10, true, true},     {16, 2.5f, 10.5f, false, true},
        {16, 2.5f, 10.5f, true, false}, {16, 0, 16, false, false},   {17, 3.25f, 9.75f, true, false},
        {8, 0.5f, 7.5f, false, false},  {9, 0.5f, 8.5f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " [" << c.lo << ", " << c.hi << "] anti "
                                          << c.antiDiagonal << " flipped " << c.flipped);
        float lo = c.lo / c.size, hi = c.hi / c.size;
        std::vector<Vector2> uvs{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
        std::vector<uint32_t> indices = c.antiDiagonal ? std::vector<uint32_t>{0, 1, 3, 1, 2, 3}
                                                       : std::vector<uint32_t>{0, 1, 2, 0, 2, 3};
        if (c.flipped) {
            std::swap(indices[1], indices[2]);
            std::swap(indices[4], indices[5]);
        }
        MeshBake bake(FlatMesh(uvs, indices, c.size), c.size, c.size);
        int first = static_cast<int>(std::floor(c.lo)), last = static_cast<int>(std::ceil(c.hi));
        EXPECT_EQ(bake.CoveredTexels(), static_cast<size_t>((last - first) * (last - first)));
        EXPECT_EQ(bake.Coverage().CoveredCount(), bake.CoveredTexels());
        EXPECT_EQ(bake.OverlappingTexels(), 0u);
        for (const BakedTexel& t : Texels(bake)) {
            EXPECT_TRUE(t.x >= first && t.x < last && t.y >= first && t.y < last) << t.x << "," << t.y;
            Vector2 nearest = glm::clamp(Vector2(t.x + 0.5f, t.y + 0.5f), Vector2(c.lo), Vector2(c.hi));
            EXPECT_NEAR(t.point.x, nearest.x, 2e-3f);
            EXPECT_NEAR(t.point.y, nearest.y, 2e-3f);
        }
    }
}

TEST_F(MeshBakeRaster, TriangleCoverageIsConservativeByOneTexelAtMost) {
    const int size = 32;
    const Vector2 triangles[][3] = {
        {{0.1f, 0.15f}, {0.83f, 0.4f}, {0.3f, 0.9f}},
        {{0.05f, 0.1f}, {0.95f, 0.13f}, {0.5f, 0.117f}}, // a sliver thinner than a texel
        {{0.61f, 0.2f}, {0.2f, 0.77f}, {0.9f, 0.95f}},
    };
    for (const auto& uv : triangles) {
        MeshBake bake(FlatMesh({uv[0], uv[1], uv[2]}, {0, 1, 2}, size), size, size);
        Vector2 a = uv[0] * float(size), b = uv[1] * float(size), c = uv[2] * float(size);
        std::set<std::pair<int, int>> covered;
        for (const BakedTexel& t : Texels(bake)) {
            covered.insert({t.x, t.y});
            Vector2 centre{t.x + 0.5f, t.y + 0.5f};
            float distance = DistanceToTriangle(centre, a, b, c);
            // Only texels whose square overlaps the triangle; the point is the nearest on it.
            EXPECT_LE(distance, 0.7072f);
            EXPECT_NEAR(glm::length(Vector2(t.point) - centre), distance, 2e-3f);
            EXPECT_LT(DistanceToTriangle(Vector2(t.point), a, b, c), 2e-3f);
        }
        EXPECT_EQ(covered.size(), bake.CoveredTexels()); // no texel twice
        // Every texel the triangle reaches within half a texel of its centre is there: no holes.
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (DistanceToTriangle({x + 0.5f, y + 0.5f}, a, b, c) < 0.499f) {
                    EXPECT_TRUE(covered.count({x, y})) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(MeshBakeRaster, PointsAndNormalsLieOnTheSurface) {
    const float radius = 0.8f;
    Mesh sphere = MeshShapes::Sphere(radius, 32, 16);
    MeshBake bake(sphere, 256, 256);
    ASSERT_GT(bake.CoveredTexels(), 256u * 200u);
    // The facets are chords: points sit between the inscribed radius and the sphere.
    const float inner = radius * std::cos(3.14159f / 32) * std::cos(3.14159f / 32);
    std::set<uint32_t> texels;
    for (const BakedTexel& t : Texels(bake)) {
        float r = glm::length(t.point);
        EXPECT_GE(r, inner - 1e-4f);
        EXPECT_LE(r, radius + 1e-4f);
        EXPECT_GT(glm::dot(t.normal, t.point / r), 0.99f);
        EXPECT_NEAR(glm::length(t.normal), 1.0f, 1e-4f);
        texels.insert(static_cast<uint32_t>(t.y * 256 + t.x));
        EXPECT_TRUE(bake.Coverage().IsCovered(t.x, t.y));
    }
    EXPECT_EQ(texels.size(), bake.CoveredTexels());
    EXPECT_EQ(bake.Coverage().CoveredCount(), bake.CoveredTexels());
    EXPECT_EQ(bake.MeshRevision(), sphere.Revision());
}

TEST_F(MeshBakeRaster, KeepsAtMostSixteenBytesPerCoveredTexel) {
    for (const MeshShapeDesc& desc :
         {MeshShapeDesc::Sphere(0.5f, 48, 24), MeshShapeDesc::RoundedBox({1, 0.3f, 1}, 0.1f),
          MeshShapeDesc::Plane({1, 1}), MeshShapeDesc::Cylinder(0.2f, 2.0f)}) {
        MeshBake bake(MeshShapes::Build(desc), 512, 512);
        double perTexel = static_cast<double>(bake.ByteSize()) / static_cast<double>(bake.CoveredTexels());
        EXPECT_LE(perTexel, 16.0) << desc.ToJson().dump();
    }
}

TEST_F(MeshBakeRaster, UnusableInputGivesAnEmptyBakeAndAnError) {
    Mesh noUvs({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    Mesh badIndex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}, {}, {{0, 0}, {1, 0}, {0, 1}});
    struct Case {
        const Mesh* mesh;
        int width, height;
    };
    Mesh good = MeshShapes::Plane({1, 1});
    for (Case c : {Case{&noUvs, 8, 8}, Case{&badIndex, 8, 8}, Case{&good, 0, 8},
                   Case{&good, 8, MeshBake::MaxSize + 1}}) {
        Log::ClearEntries();
        MeshBake bake(*c.mesh, c.width, c.height);
        EXPECT_EQ(bake.CoveredTexels(), 0u);
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    }
    // UVs outside [0, 1] are clipped, not wrapped or crashed on.
    Mesh outside({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {}, {{-1, -1}, {3, -1}, {-1, 3}});
    MeshBake clipped(outside, 8, 8);
    EXPECT_EQ(clipped.CoveredTexels(), 64u);
    // Broken UVs are skipped with a warning.
    Log::ClearEntries();
    Mesh broken({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 3, 2}, {},
                {{0, 0}, {1, 0}, {0, 1}, {NAN, 1e30f}});
    MeshBake half(broken, 8, 8);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_GT(half.CoveredTexels(), 20u);
    EXPECT_LT(half.CoveredTexels(), 44u);
}

TEST_F(MeshBakeCacheTest, SharesBakesPerMeshContentAndSize) {
    MeshBakeCache cache;
    Mesh mesh = MeshShapes::Box({1, 1, 1});
    std::shared_ptr<const MeshBake> a = cache.Get(mesh, 64, 64);
    EXPECT_EQ(cache.Get(mesh, 64, 64), a);
    EXPECT_NE(cache.Get(mesh, 64, 32), a);
    Mesh copy = mesh;
    EXPECT_EQ(cache.Get(copy, 64, 64), a);
    // A new revision with the same content (a mesh loaded again) shares the bake.
    mesh.SetPositions(mesh.Positions());
    EXPECT_EQ(cache.Get(mesh, 64, 64), a);

    // An edited mesh never gets the old bake.
    std::vector<Vector3> moved = mesh.Positions();
    moved[0].x += 0.25f;
    mesh.SetPositions(moved);
    std::shared_ptr<const MeshBake> edited = cache.Get(mesh, 64, 64);
    EXPECT_NE(edited, a);
    EXPECT_EQ(edited->MeshRevision(), mesh.Revision());
    // Bakes nobody holds stay (a level unloaded and loaded again bakes nothing).
    EXPECT_EQ(cache.Size(), 3u);

    // Prune keeps what someone still holds.
    a.reset();
    EXPECT_EQ(cache.Prune(), 2u);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.Get(mesh, 64, 64), edited);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(MeshBakeCacheTest, DropsTheLeastRecentlyUsedUnheldBakesBeyondItsBudget) {
    Mesh box = MeshShapes::Box({1, 1, 1});
    size_t bakeBytes = MeshBake(box, 64, 64).ByteSize();
    MeshBakeCache cache(bakeBytes * 3 / 2); // room for one bake nobody holds besides the newest
    std::shared_ptr<const MeshBake> held = cache.Get(box, 64, 64);
    for (int size : {65, 66, 67})
        cache.Get(box, size, size);
    // The held one stays whatever its age; of the others the oldest went.
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Get(box, 64, 64), held);
}

TEST_F(MeshBakeCacheTest, ObjectsNamingTheSameShapeShareOneBake) {
    MeshBakeCache cache;
    MeshShapeDesc desc = MeshShapeDesc::RoundedBox({1, 0.3f, 1}, 0.1f);
    std::shared_ptr<const Mesh> first = MeshShapes::Shared(desc);
    std::shared_ptr<const Mesh> second = MeshShapes::Shared(desc);
    EXPECT_EQ(cache.Get(*first, 128, 128), cache.Get(*second, 128, 128));
}
