#include "engine/paint/SurfacePointGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace Engine;

namespace {

// Points on a sphere and on a plane beside it: a bulky and a flat part in one grid.
std::vector<SurfaceSample> Samples(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss;
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<SurfaceSample> samples;
    for (size_t i = 0; i < count; ++i) {
        SurfaceSample s;
        s.texel = static_cast<uint32_t>(i * 7 + 3);
        if (i % 3 == 0) {
            s.point = {3.0f + uniform(random), -1.0f, uniform(random) * 2.0f};
            s.normal = {0, 1, 0};
        } else {
            Vector3 d = glm::normalize(Vector3(gauss(random), gauss(random), gauss(random)));
            s.point = d * 1.5f;
            s.normal = d;
        }
        samples.push_back(s);
    }
    return samples;
}

} // namespace

TEST(PaintPointGrid, KeepsEveryRecordWithinPrecision) {
    std::vector<SurfaceSample> samples = Samples(20000, 1);
    SurfacePointGrid grid(samples);
    ASSERT_EQ(grid.Size(), samples.size());
    std::map<uint32_t, const SurfaceSample*> byTexel;
    for (const SurfaceSample& s : samples)
        byTexel[s.texel] = &s;

    size_t visited = 0;
    grid.ForEach([&](size_t record, const Vector3& point) {
        ++visited;
        const SurfaceSample* original = byTexel.at(grid.Texel(record));
        EXPECT_LE(glm::length(point - original->point), grid.CellSize() * 2e-5f);
        EXPECT_EQ(grid.Point(record), point);
        glm::dvec3 n(grid.Normal(record)), o(original->normal);
        double angle = std::atan2(glm::length(glm::cross(n, o)), glm::dot(n, o));
        EXPECT_LT(angle, 0.01 * 3.14159 / 180.0);
    });
    EXPECT_EQ(visited, samples.size());
    // No two of these texels are neighbours, so each record is a run of its own: 10 bytes of
    // record and 6 of run, plus the cell tables (a bake's texels share runs; see MeshBakeTest).
    EXPECT_LE(grid.ByteSize(), samples.size() * 17);
    EXPECT_EQ(grid.RunCount(), samples.size());
}

TEST(PaintPointGrid, BoxQueriesFindExactlyThePointsInside) {
    std::vector<SurfaceSample> samples = Samples(5000, 2);
    SurfacePointGrid grid(samples);
    std::vector<std::pair<size_t, Vector3>> all;
    grid.ForEach([&](size_t record, const Vector3& point) { all.push_back({record, point}); });

    std::mt19937 random(3);
    std::uniform_real_distribution<float> centre(-2.5f, 4.5f), half(0.0f, 0.8f);
    for (int query = 0; query < 200; ++query) {
        MeshBounds box =
            MeshBounds::FromCenterExtents({centre(random), centre(random) * 0.6f, centre(random) * 0.6f},
                                          {half(random), half(random), half(random)});
        std::set<size_t> expected, found;
        for (const auto& [record, point] : all)
            if (box.Contains(point)) expected.insert(record);
        grid.ForEachInBox(box, [&](size_t record, const Vector3& point) {
            EXPECT_TRUE(box.Contains(point));
            EXPECT_TRUE(found.insert(record).second) << "visited twice";
        });
        EXPECT_EQ(found, expected);
    }
    // Far away and inverted boxes find nothing.
    size_t calls = 0;
    grid.ForEachInBox(MeshBounds({10, 10, 10}, {11, 11, 11}), [&](size_t, const Vector3&) { ++calls; });
    grid.ForEachInBox(MeshBounds(), [&](size_t, const Vector3&) { ++calls; });
    EXPECT_EQ(calls, 0u);
}

TEST(PaintPointGrid, HandlesEmptyAndDegenerateInput) {
    SurfacePointGrid empty(std::vector<SurfaceSample>{});
    size_t calls = 0;
    empty.ForEach([&](size_t, const Vector3&) { ++calls; });
    empty.ForEachInBox(MeshBounds({-1, -1, -1}, {1, 1, 1}), [&](size_t, const Vector3&) { ++calls; });
    EXPECT_EQ(calls, 0u);

    std::vector<SurfaceSample> same(10, SurfaceSample{0, {1, 2, 3}, {0, 0, -1}});
    for (size_t i = 0; i < same.size(); ++i)
        same[i].texel = static_cast<uint32_t>(i);
    SurfacePointGrid grid(same);
    grid.ForEachInBox(MeshBounds({1, 2, 3}, {1, 2, 3}), [&](size_t record, const Vector3& point) {
        ++calls;
        EXPECT_EQ(point, Vector3(1, 2, 3));
        EXPECT_NEAR(grid.Normal(record).z, -1.0f, 1e-6f);
    });
    EXPECT_EQ(calls, same.size());
}

// Within a cell, records follow texel order, so that consecutive texels of a row make runs. A run
// stays in its cell and its row: it never wraps from a row's last column to the next row's first,
// and together the runs name every record's texel once.
TEST(PaintPointGrid, RunsCoverEachCellsRecordsAlongRows) {
    struct Case {
        const char* name;
        uint32_t width, height;
        float columnStep, rowStep; // where texel centres lie on the plane
        bool holes;                // every fifth texel uncovered, which breaks runs
    };
    const Case cases[] = {
        {"square 16 x 16", 16, 16, 1.0f, 1.0f, true},
        {"odd 13 x 11", 13, 11, 1.0f, 0.7f, true},
        // Rows far apart and texels close together: a cell holds long stretches of rows.
        {"long rows 300 x 3", 300, 3, 0.001f, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Handed over in reverse order; the grid sorts each cell.
        std::vector<SurfaceSample> samples;
        for (uint32_t texel = c.width * c.height; texel-- > 0;) {
            if (c.holes && texel % 5 == 3) continue;
            const float column = static_cast<float>(texel % c.width),
                        row = static_cast<float>(texel / c.width);
            samples.push_back({texel, {column * c.columnStep, 0.0f, row * c.rowStep}, {0, 1, 0}});
        }
        SurfacePointGrid grid(samples, c.width);
        ASSERT_EQ(grid.Size(), samples.size());

        std::set<uint32_t> named;
        size_t longest = 0;
        grid.ForEachCellInBox(grid.Bounds(), [&](const SurfacePointGrid::Cell& cell) {
            uint32_t record = cell.begin;
            for (uint32_t run = cell.firstRun; run < cell.endRun; ++run) {
                const uint32_t column = grid.RunPositions()[run] & 0xffffu,
                               row = grid.RunPositions()[run] >> 16;
                const uint32_t length = grid.RunLengths()[run];
                ASSERT_GT(length, 0u);
                EXPECT_LE(column + length, c.width) << "a run wraps into the next row";
                longest = std::max<size_t>(longest, length);
                for (uint32_t k = 0; k < length; ++k, ++record) {
                    const uint32_t texel = row * c.width + column + k;
                    EXPECT_EQ(grid.Texel(record), texel);
                    EXPECT_TRUE(named.insert(texel).second) << "texel " << texel << " twice";
                    const Vector3 expected(static_cast<float>(column + k) * c.columnStep, 0.0f,
                                           static_cast<float>(row) * c.rowStep);
                    EXPECT_LE(glm::length(grid.Point(record) - expected), grid.CellSize() * 2e-5f);
                }
            }
            EXPECT_EQ(record, cell.end) << "runs and records disagree";
        });
        EXPECT_EQ(named.size(), samples.size());
        EXPECT_GT(longest, 1u);
        if (!c.holes) {
            EXPECT_GT(longest, 64u) << "rows this long should make runs longer than a 64-bit mask";
        }
    }
}
