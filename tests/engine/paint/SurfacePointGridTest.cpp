/*
 * Checks a point grid that stores surface samples in compressed form against the plain samples it
 * was built from. Each test builds a sample list and a reference beside it, constructs the grid,
 * then walks it with ForEach, ForEachInBox or the block table. The grid reorders its input, so a
 * record number is no index into the samples: results are matched through the texel, which ties a
 * record to its source. Stored points are rounded, hence distances are compared with a tolerance
 * that scales with CellSize.
 */
#include "engine/paint/SurfacePointGrid.h"

#include "engine/services/Log.h"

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
        // Multiplying by 7 and adding 3 leaves gaps but no repeats (3, 10, 17, ...), so a texel
        // can serve as the key back to its sample.
        s.texel = static_cast<uint32_t>(i * 7 + 3);
        if (i % 3 == 0) {
            // Every third sample lies on the plane y = -1 with x from 2 to 4, clear of the sphere,
            // which ends at x = 1.5.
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
    // Holds pointers into samples, so that vector must not grow or be reordered while the map is
    // in use.
    std::map<uint32_t, const SurfaceSample*> byTexel;
    for (const SurfaceSample& s : samples)
        byTexel[s.texel] = &s;

    size_t visited = 0;
    grid.ForEach([&](size_t record, const Vector3& point) {
        ++visited;
        // A texel that no sample had makes at() throw, which fails the test instead of comparing
        // with a wrong point.
        const SurfaceSample* original = byTexel.at(grid.Texel(record));
        EXPECT_LE(glm::length(point - original->point), grid.CellSize() * 2e-5f);
        // Random access and iteration have to decode to exactly the same floats; only the
        // comparison with the source gets a tolerance.
        EXPECT_EQ(grid.Point(record), point);
        glm::dvec3 n(grid.Normal(record)), o(original->normal);
        // For nearly parallel vectors acos of the dot product loses most of its digits, while
        // atan2 of the cross length and the dot stays accurate at hundredths of a degree. It also
        // does not need unit vectors.
        double angle = std::atan2(glm::length(glm::cross(n, o)), glm::dot(n, o));
        EXPECT_LT(angle, 0.01 * 3.14159 / 180.0);
    });
    EXPECT_EQ(visited, samples.size());
}

TEST(PaintPointGrid, BoxQueriesFindExactlyThePointsInside) {
    std::vector<SurfaceSample> samples = Samples(5000, 2);
    SurfacePointGrid grid(samples);
    // The reference is made of the grid's own decoded points, not the original samples. A point
    // close to a box face may be rounded across it, and the query can only be judged by the
    // positions the grid holds.
    std::vector<std::pair<size_t, Vector3>> all;
    grid.ForEach([&](size_t record, const Vector3& point) { all.push_back({record, point}); });

    std::mt19937 random(3);
    std::uniform_real_distribution<float> centre(-2.5f, 4.5f), half(0.0f, 0.8f);
    for (int query = 0; query < 200; ++query) {
        // Centres range from -2.5 to 4.5 in x and from -1.5 to 2.7 in y and z, so boxes fall on
        // the sphere, on the plane, between them and outside both.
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
        // Comparing whole sets catches missed records, while the checks inside the callback catch
        // surplus and repeated ones.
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

    // Ten samples at one point give the grid an extent of zero on each axis, where a scale derived
    // from the extent could divide by zero.
    std::vector<SurfaceSample> same(10, SurfaceSample{0, {1, 2, 3}, {0, 0, -1}});
    // The texels must differ, since samples that share one are merged and the count below would
    // drop from 10 to 1.
    for (size_t i = 0; i < same.size(); ++i)
        same[i].texel = static_cast<uint32_t>(i);
    SurfacePointGrid grid(same);
    // A box of zero size on the point itself must still find it, so box faces count as inside. The
    // exact comparison holds the grid to no rounding error when there is no extent. The counter is
    // still zero from the empty grid above.
    grid.ForEachInBox(MeshBounds({1, 2, 3}, {1, 2, 3}), [&](size_t record, const Vector3& point) {
        ++calls;
        EXPECT_EQ(point, Vector3(1, 2, 3));
        EXPECT_NEAR(grid.Normal(record).z, -1.0f, 1e-6f);
    });
    EXPECT_EQ(calls, same.size());
}

// Blocks follow the texture: a block's covered slots are texels of its BlockColumns x BlockRows
// rectangle, never past the texture's right edge, and together the blocks name every texel once,
// with the record numbers ForEach hands out. Texels of two far-apart surfaces side by side in the
// layout end in blocks of their own, none wider than a cell.
TEST(PaintPointGrid, BlocksCoverEachTexelOnceWithinTheirRectangle) {
    struct Case {
        const char* name;
        uint32_t width, height;
        float columnStep, rowStep; // where texel centres lie on the plane
        bool holes;                // every fifth texel uncovered
        bool apart;                // odd columns lie 50 m away from even ones
    };
    const Case cases[] = {
        {"square 16 x 16", 16, 16, 1.0f, 1.0f, true, false},
        {"odd 13 x 11", 13, 11, 1.0f, 0.7f, true, false},
        {"long rows 300 x 3", 300, 3, 0.001f, 10.0f, false, false},
        {"two surfaces interleaved 40 x 20", 40, 20, 0.1f, 0.1f, false, true},
    };
    using Grid = SurfacePointGrid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Handed over in reverse order; the grid sorts them into blocks.
        std::vector<SurfaceSample> samples;
        std::map<uint32_t, Vector3> pointOf;
        // Testing before decrementing lets the unsigned counter visit texel 0 and then end without
        // wrapping inside the body.
        for (uint32_t texel = c.width * c.height; texel-- > 0;) {
            if (c.holes && texel % 5 == 3) continue;
            const uint32_t column = texel % c.width, row = texel / c.width;
            const Vector3 point(static_cast<float>(column) * c.columnStep,
                                c.apart && column % 2 ? 50.0f : 0.0f, static_cast<float>(row) * c.rowStep);
            samples.push_back({texel, point, {0, 1, 0}});
            pointOf[texel] = point;
        }
        Grid grid(samples, c.width);
        ASSERT_EQ(grid.Size(), samples.size());

        std::map<size_t, uint32_t> texelOfRecord;
        // Rebuilds the numbering independently: a record's number is the count of covered slots
        // before it, taking blocks in order and slots row by row. Any change to that order in the
        // grid has to be made here too.
        size_t record = 0;
        for (uint32_t b = 0; b < grid.BlockCount(); ++b) {
            const Grid::Block& block = grid.Blocks()[b];
            EXPECT_EQ(block.column % Grid::BlockColumns, 0u);
            EXPECT_EQ(block.row % Grid::BlockRows, 0u);
            MeshBounds bounds;
            for (uint32_t slot = 0; slot < Grid::BlockSlots; ++slot) {
                // The mask has one entry per block row and one bit per column, lowest bit first.
                if (!(block.covered[slot / Grid::BlockColumns] >> (slot % Grid::BlockColumns) & 1u)) continue;
                const uint32_t column = block.column + slot % Grid::BlockColumns;
                EXPECT_LT(column, c.width) << "a block reaches past the right edge";
                // Slot BlockColumns of the block at column 0, row 0 is column 0 of row 1, which in
                // the 13 wide texture is texel 13.
                const uint32_t texel = (block.row + slot / Grid::BlockColumns) * c.width + column;
                texelOfRecord[record++] = texel;
                // Looking up a texel that was left out as a hole throws, so a slot wrongly marked
                // as covered fails here.
                bounds.Encapsulate(pointOf.at(texel));
            }
            const Vector3 size = bounds.Size();
            EXPECT_LE(std::max({size.x, size.y, size.z}), grid.CellSize()) << "block " << b;
        }
        // Has to stop the test on a mismatch, because the lookups by record number below rely on a
        // full table.
        ASSERT_EQ(record, samples.size());
        std::set<uint32_t> named;
        grid.ForEach([&](size_t r, const Vector3& point) {
            const uint32_t texel = texelOfRecord.at(r);
            EXPECT_EQ(grid.Texel(r), texel);
            EXPECT_TRUE(named.insert(texel).second) << "texel " << texel << " twice";
            EXPECT_LE(glm::length(point - pointOf.at(texel)), grid.CellSize() * 2e-5f);
        });
        // With no texel named twice, an equal count means that each sample was named once.
        EXPECT_EQ(named.size(), samples.size());
    }
}

// Of samples with the same texel the last is kept, whether the texels are packed in a few rows or
// scattered over a wide, tall texture (few blocks among very many); texels past row 65535 are left out.
TEST(PaintPointGrid, RepeatedTexelsKeepTheLastSample) {
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t texelStride;
    };
    // The scattered stride moves 239 rows and 7 columns per step. Its largest texel, 299 *
    // 14340007 = 4287662093, still fits 32 bits; a larger count or stride would wrap and create
    // unplanned repeats.
    const Case cases[] = {{"packed 64 wide", 64, 1}, {"scattered 60000 wide", 60000, 60000u * 239u + 7u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t count = 300;
        std::vector<SurfaceSample> samples;
        std::map<uint32_t, Vector3> last;
        for (uint32_t pass = 0; pass < 2; ++pass) {
            for (uint32_t k = 0; k < count; ++k) {
                // The second pass runs backwards, so the two samples of a texel lie at varying
                // distances in the input: texel 0 is first and last, while the highest one is
                // repeated at once.
                const uint32_t i = pass == 0 ? k : count - 1 - k;
                const uint32_t texel = i * c.texelStride;
                // The pass number is the height, so keeping the earlier sample would be off by a
                // full unit, far beyond the tolerance.
                const Vector3 point(static_cast<float>(i % 17), static_cast<float>(pass),
                                    static_cast<float>(i / 17));
                samples.push_back({texel, point, {0, 1, 0}});
                last[texel] = point;
            }
        }
        size_t beyond = 0;
        for (auto it = last.begin(); it != last.end();) {
            // Row 65535 itself is kept. In the scattered case index 274 lies in row 65486 and
            // stays, while index 275 lies in row 65725, so 25 of the 300 texels are dropped.
            if (it->first / c.width > 0xffffu) {
                it = last.erase(it);
                ++beyond;
            } else {
                ++it;
            }
        }
        // Entries left by earlier grids would otherwise satisfy the search for the warning below.
        Log::ClearEntries();
        SurfacePointGrid grid(samples, c.width);
        ASSERT_EQ(grid.Size(), last.size());
        // Guards the table above rather than the grid: if the numbers were changed so that no
        // texel passed the limit, the warning would go untested.
        EXPECT_EQ(beyond > 0, c.texelStride > 1) << "the scattered case should reach past row 65535";
        EXPECT_EQ(Log::Contains("beyond row 65535"), beyond > 0);
        grid.ForEach([&](size_t record, const Vector3& point) {
            const uint32_t texel = grid.Texel(record);
            ASSERT_TRUE(last.count(texel)) << "texel " << texel;
            EXPECT_LE(glm::length(point - last.at(texel)), grid.CellSize() * 2e-5f) << "texel " << texel;
        });
    }
}
