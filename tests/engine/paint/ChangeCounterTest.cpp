#include "engine/paint/ChangeCounter.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/paint/SphereBrush.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Engine;

namespace {

class ChangeCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
    }
};

using PaintChangeCounter = ChangeCounterTest;

CoverageMask FullMask(int width, int height) {
    CoverageMask mask(width, height);
    for (size_t i = 0; i < mask.TexelCount(); ++i)
        mask.Set(i);
    return mask;
}

// The count worked out the plain way, block by block from the texels, against white with the
// default tolerance: what the counter's runs, tiles and incremental sums must agree with.
ChangeCount PlainCount(const CoverageMask& mask, const PaintTexture& texture, int steps) {
    const int side = 1 << steps;
    ChangeCount count;
    for (int by = 0; by < texture.Height(); by += side) {
        for (int bx = 0; bx < texture.Width(); bx += side) {
            double sum[3] = {0, 0, 0};
            int texels = 0;
            for (int y = by; y < std::min(by + side, texture.Height()); ++y) {
                for (int x = bx; x < std::min(bx + side, texture.Width()); ++x) {
                    if (!mask.IsCovered(x, y)) continue;
                    const uint8_t* p = texture.Data() + (static_cast<size_t>(y) * texture.Width() + x) * 4;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                    ++texels;
                }
            }
            if (texels == 0) continue;
            ++count.counted;
            double worst = 0.0;
            for (double channel : sum)
                worst = std::max(worst, std::fabs(channel / texels - 255.0));
            if (worst > ChangeCounter::DefaultTolerance * 255.0f) ++count.differing;
        }
    }
    return count;
}

} // namespace

TEST_F(PaintChangeCounter, ReadsZeroUnpaintedAndOneWhenEveryMaskedTexelIsPainted) {
    // The brush paints only covered texels, so this also checks that rim blocks, half outside the
    // mask, still reach 1 at every downsampling.
    MeshBake bake(MeshShapes::RoundedBox({1, 0.4f, 0.7f}, 0.1f), 256, 256);
    for (int steps = 0; steps <= 8; ++steps) {
        SCOPED_TRACE(steps);
        ChangeCounter counter(bake.Coverage(), steps);
        PaintTexture texture(256, 256);
        EXPECT_EQ(counter.Recount(texture).differing, 0u);
        EXPECT_EQ(counter.PaintedRatio(), 0.0f);
        EXPECT_GT(counter.CountedTexels(), 0u);

        SphereBrush everywhere{{0, 0, 0}, 5.0f, Color(0.75f, 0.75f, 0.75f)};
        everywhere.Paint(texture, bake);
        ChangeCount count = counter.Recount(texture);
        EXPECT_EQ(count.counted, counter.CountedTexels());
        EXPECT_EQ(count.differing, count.counted);
        EXPECT_EQ(counter.PaintedRatio(), 1.0f);
    }
}

TEST_F(PaintChangeCounter, IgnoresTexelsOutsideTheMask) {
    MeshBake bake(MeshShapes::Cylinder(0.3f, 1.0f), 128, 128);
    for (int steps : {0, 2, 5}) {
        ChangeCounter counter(bake.Coverage(), steps);
        PaintTexture texture(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (!bake.Coverage().IsCovered(x, y)) texture.SetPixel(x, y, Color::Black());
        EXPECT_EQ(counter.Recount(texture).differing, 0u) << steps;
    }
}

TEST_F(PaintChangeCounter, DiffersByTheLargestColourChannelBeyondTolerance) {
    struct Case {
        Color texel;
        Color reference;
        float tolerance;
        bool differs;
    };
    const Case cases[] = {
        {{0.91f, 0.91f, 0.91f}, Color::White(), 0.1f, false},
        {{0.88f, 1.0f, 1.0f}, Color::White(), 0.1f, true}, // one channel is enough
        {{1.0f, 1.0f, 0.95f}, Color::White(), 0.1f, false},
        {{1.0f, 1.0f, 1.0f, 0.0f}, Color::White(), 0.1f, false}, // alpha is not seen
        {{0.3f, 0.2f, 0.1f}, {0.3f, 0.2f, 0.1f}, 0.1f, false},
        {{0.3f, 0.45f, 0.1f}, {0.3f, 0.2f, 0.1f}, 0.2f, true},
        {{0.3f, 0.35f, 0.1f}, {0.3f, 0.2f, 0.1f}, 0.2f, false},
        {{0.5f, 0.5f, 0.5f}, Color::Black(), 0.0f, true},
    };
    for (const Case& c : cases) {
        PaintTexture texture(4, 4, c.texel);
        for (int steps : {0, 1, 2}) {
            ChangeCounter counter(FullMask(4, 4), steps, c.reference, c.tolerance);
            ChangeCount count = counter.Recount(texture);
            EXPECT_EQ(count.differing == count.counted, c.differs)
                << c.texel.ToString() << " steps " << steps;
            EXPECT_TRUE(count.differing == 0 || count.differing == count.counted);
        }
    }
}

TEST_F(PaintChangeCounter, DownsampledTexelsAverageTheirMaskedBlock) {
    // 6 x 5 texels at one step: 3 x 3 blocks, the last column and row half-size.
    CoverageMask mask(6, 5);
    mask.Set(0, 0); // block (0, 0): one of its four texels
    mask.Set(2, 0); // block (1, 0): two of four
    mask.Set(3, 1);
    mask.Set(4, 4); // block (2, 2): the partial corner block
    ChangeCounter counter(mask, 1);
    EXPECT_EQ(counter.CountedTexels(), 3u);

    PaintTexture texture(6, 5);
    // Unmasked texels never count, even beside masked ones.
    texture.SetPixel(1, 0, Color::Black());
    texture.SetPixel(1, 1, Color::Black());
    texture.SetPixel(5, 4, Color::Black());
    EXPECT_EQ(counter.Recount(texture).differing, 0u);

    // A masked texel alone makes its block's colour.
    texture.SetPixel(0, 0, Color::Black());
    EXPECT_EQ(counter.Recount(texture), (ChangeCount{3, 1}));
    // Half a block painted black averages to grey 0.5: still different.
    texture.SetPixel(3, 1, Color::Black());
    EXPECT_EQ(counter.Recount(texture), (ChangeCount{3, 2}));
    // Half a block painted 0.85 grey averages to 0.925: within tolerance.
    texture.SetPixel(3, 1, Color(0.85f, 0.85f, 0.85f));
    EXPECT_EQ(counter.Recount(texture), (ChangeCount{3, 1}));

    // Many steps shrink to one texel and no further.
    ChangeCounter whole(mask, 9);
    EXPECT_EQ(whole.CountedTexels(), 1u);
    // (0 + 217 + 255 + 255) / 4 is 0.71 grey.
    EXPECT_EQ(whole.Recount(texture), (ChangeCount{1, 1}));
}

TEST_F(PaintChangeCounter, SetRatioWeighsCountersByTheirTexels) {
    ChangeCounter big(FullMask(64, 64));
    ChangeCounter small(FullMask(16, 16));
    PaintTexture bigTexture(64, 64), smallTexture(16, 16, Color::Red());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            bigTexture.SetPixel(x, y, Color::Red());
    big.Recount(bigTexture);
    small.Recount(smallTexture);
    EXPECT_FLOAT_EQ(big.PaintedRatio(), 0.25f);
    EXPECT_FLOAT_EQ(small.PaintedRatio(), 1.0f);

    const ChangeCounter* both[] = {&big, &small, nullptr};
    EXPECT_FLOAT_EQ(ChangeCounter::CombinedRatio(both), (1024.0f + 256.0f) / (4096.0f + 256.0f));
    EXPECT_EQ(ChangeCounter::CombinedRatio({}), 0.0f);

    ChangeCounter nothing(CoverageMask(8, 8));
    nothing.Recount(PaintTexture(8, 8, Color::Red()));
    EXPECT_EQ(nothing.PaintedRatio(), 0.0f);
    const ChangeCounter* none[] = {&nothing};
    EXPECT_EQ(ChangeCounter::CombinedRatio(none), 0.0f);
}

TEST_F(PaintChangeCounter, MaskFromAnImageAndSizeMismatch) {
    PaintTexture image(8, 4, Color::Clear());
    image.SetPixel(1, 1, Color(1, 1, 1, 0.6f));
    image.SetPixel(2, 1, Color(1, 1, 1, 0.4f));
    image.SetPixel(3, 3, Color(1, 0, 0, 1));
    CoverageMask mask = CoverageMask::FromTexture(image);
    EXPECT_EQ(mask.CoveredCount(), 2u);
    EXPECT_TRUE(mask.IsCovered(1, 1));
    EXPECT_TRUE(mask.IsCovered(3, 3));
    EXPECT_EQ(CoverageMask::FromTexture(image, 0, 0.9f).CoveredCount(), 3u);

    ChangeCounter counter(mask);
    EXPECT_EQ(counter.Recount(PaintTexture(8, 8, Color::Red())), (ChangeCount{}));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_EQ(counter.PaintedRatio(), 0.0f);
}

// Update counts only the blocks under the texture's changes since the last count; after any mix of
// stamps, pixel writes and fills it must say exactly what a fresh full count says.
TEST_F(PaintChangeCounter, IncrementalCountsEqualAFullRecountAfterRandomStamps) {
    Mesh mesh = MeshShapes::RoundedBox({1, 0.4f, 0.7f}, 0.1f);
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const Color colours[] = {Color::Red(), Color(0.95f, 0.95f, 0.95f, 1.0f), Color::White(), Color::Blue()};
    // Blocks smaller than a tile follow texels, larger ones tiles; the odd size has partial tiles
    // and blocks on its right and bottom edges.
    struct Case {
        int width, height, steps;
    };
    for (Case c :
         {Case{128, 128, 0}, Case{128, 128, 2}, Case{128, 128, 3}, Case{128, 128, 4}, Case{128, 128, 6},
          Case{128, 128, 9}, Case{100, 70, 2}, Case{100, 70, 4}, Case{100, 70, 5}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.steps << " steps");
        MeshBake bake(mesh, c.width, c.height);
        const int steps = c.steps;
        ChangeCounter incremental(bake.Coverage(), steps);
        PaintTexture texture(c.width, c.height);
        incremental.Update(texture);
        uint64_t mostDiffering = 0;
        for (int round = 0; round < 40; ++round) {
            // A few stamps between counts, as frames of spraying between two polls.
            int stamps = static_cast<int>(next(0.0f, 5.0f));
            for (int s = 0; s < stamps; ++s) {
                SphereBrush brush{{next(-0.6f, 0.6f), next(-0.3f, 0.3f), next(-0.4f, 0.4f)},
                                  next(0.02f, 0.3f),
                                  colours[static_cast<int>(next(0.0f, 3.99f))],
                                  next(0.1f, 1.0f),
                                  next(0.0f, 1.0f)};
                brush.Paint(texture, bake);
            }
            if (round % 13 == 7)
                texture.SetPixel(static_cast<int>(next(0, static_cast<float>(c.width - 1))),
                                 static_cast<int>(next(0, static_cast<float>(c.height - 1))), Color::Black());
            if (round == 25) texture.Reset();
            ChangeCount fast = incremental.Update(texture);
            ChangeCounter reference(bake.Coverage(), steps);
            ASSERT_EQ(fast, reference.Recount(texture)) << "round " << round;
            ASSERT_EQ(fast, PlainCount(bake.Coverage(), texture, steps)) << "round " << round;
            mostDiffering = std::max(mostDiffering, fast.differing);
        }
        EXPECT_GT(mostDiffering, 0u);
        EXPECT_EQ(incremental.FullRecounts(), 1); // the first count only
    }
}

TEST_F(PaintChangeCounter, UpdateCountsAfreshForAnotherTexture) {
    MeshBake bake(MeshShapes::RoundedBox({1, 0.4f, 0.7f}, 0.1f), 64, 64);
    ChangeCounter counter(bake.Coverage(), 1);
    PaintTexture texture(64, 64);
    counter.Update(texture);
    EXPECT_EQ(counter.Update(texture).differing, 0u); // nothing changed: nothing counted
    EXPECT_EQ(counter.FullRecounts(), 1);

    // A copy is another texture, even with the same revision.
    PaintTexture copy = texture;
    copy.Fill(Color::Red());
    ChangeCounter reference(bake.Coverage(), 1);
    EXPECT_EQ(counter.Update(copy), reference.Recount(copy));
    EXPECT_EQ(counter.FullRecounts(), 2);

    // Writes through MutableData announced with MarkDirty count too.
    std::fill(copy.MutableData(), copy.MutableData() + 32 * 4 * 64, uint8_t{255});
    copy.MarkDirty({0, 0, 64, 32});
    EXPECT_EQ(counter.Update(copy), reference.Recount(copy));
    EXPECT_EQ(counter.FullRecounts(), 2);
}
