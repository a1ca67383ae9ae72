// The paint score against a texture worked out by hand, and the stars and coins it earns.
#include "Velmora/Systems/PaintScore.h"
#include "Velmora/Systems/StarRating.h"

#include <gtest/gtest.h>

using namespace Engine;
using Velmora::Model::RewardConfigData;
using Velmora::Systems::PaintScore;
using Velmora::Systems::StarRating;

namespace {

const Color Blue{0.15f, 0.45f, 0.9f, 1.0f};
const Color Red{0.9f, 0.15f, 0.1f, 1.0f};

// A 4 x 4 texture; the mask counts the top three rows (12 texels), the bottom row is unreachable.
//   row 0: B B B B     row 1: B B R R     row 2: W W W b'    row 3 (left out): R R R R
// b' is blue off by 0.05 in red, within the tolerance 0.1.
struct HandWorked {
    PaintTexture texture{4, 4};
    CoverageMask mask{4, 4};
    HandWorked() {
        for (int x = 0; x < 4; ++x) {
            texture.SetPixel(x, 0, Blue);
            texture.SetPixel(x, 1, x < 2 ? Blue : Red);
            texture.SetPixel(x, 3, Red);
        }
        texture.SetPixel(3, 2, Color{0.2f, 0.45f, 0.9f, 1.0f});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                mask.Set(x, y);
    }
};

} // namespace

TEST(PaintScore, CoverageAndWishShareOfAHandWorkedTexture) {
    HandWorked part;
    PaintScore::Surface surface{&part.texture, &part.mask, 0};
    PaintScore score = PaintScore::Measure({&surface, 1}, Blue);
    // 9 of the 12 counted texels are painted; 7 of those 9 are blue (b' among them).
    EXPECT_EQ(score.paintedTexels, 9u);
    EXPECT_EQ(score.wishedTexels, 7u);
    EXPECT_FLOAT_EQ(score.coverage, 9.0f / 12.0f);
    EXPECT_FLOAT_EQ(score.wishShare, 7.0f / 9.0f);

    // Wishing red: 2 of the 9 (the unreachable red row does not count).
    EXPECT_FLOAT_EQ(PaintScore::Measure({&surface, 1}, Red).wishShare, 2.0f / 9.0f);

    // Downsampled once, as the bar counts: blocks of 2 x 2. The top two blocks are all painted,
    // the bottom-left one (W W of row 2) is white, the bottom-right one averages W and b' over its
    // masked texels and differs: 3 of 4 blocks.
    surface.downsampleSteps = 1;
    EXPECT_FLOAT_EQ(PaintScore::Measure({&surface, 1}, Blue).coverage, 3.0f / 4.0f);
}

TEST(PaintScore, SeveralSurfacesWeighTexelForTexelAndBadOnesAreSkipped) {
    HandWorked a, b;
    b.texture.Fill(Color::White());
    CoverageMask wrongSize(2, 2);
    const PaintScore::Surface surfaces[] = {{&a.texture, &a.mask, 0},
                                            {&b.texture, &b.mask, 0},
                                            {&a.texture, &wrongSize, 0},
                                            {nullptr, &a.mask, 0}};
    PaintScore score = PaintScore::Measure(surfaces, Blue);
    EXPECT_FLOAT_EQ(score.coverage, 9.0f / 24.0f);
    EXPECT_FLOAT_EQ(score.wishShare, 7.0f / 9.0f);
    // Nothing to count, nothing painted: both 0.
    PaintScore none = PaintScore::Measure({&surfaces[1], 1}, Blue);
    EXPECT_EQ(none.coverage, 0.0f);
    EXPECT_EQ(none.wishShare, 0.0f);
}

TEST(StarRating, StarsAndCoinsByCase) {
    RewardConfigData config; // 0.8 coverage, 0.6 wish share; fee 10, tips 0, 0, 5, 15
    struct Case {
        bool won;
        float coverage, wishShare;
        int stars, coins;
    } cases[] = {
        {false, 1.0f, 1.0f, 0, 0},  // a loss earns nothing however well painted
        {true, 0.0f, 0.0f, 1, 10},  // bought and never painted: the win's star
        {true, 0.79f, 0.59f, 1, 10}, // just under both thresholds
        {true, 0.8f, 0.0f, 2, 15},  // at the coverage threshold
        {true, 0.2f, 0.6f, 2, 15},  // at the wish threshold
        {true, 0.95f, 0.9f, 3, 25},
    };
    for (const Case& c : cases) {
        int stars = StarRating::Stars(c.won, c.coverage, c.wishShare, config);
        EXPECT_EQ(stars, c.stars) << c.won << " " << c.coverage << " " << c.wishShare;
        EXPECT_EQ(StarRating::Coins(stars, config), c.coins) << stars;
    }
    config.tipByStars = {0, 1}; // a missing tip counts 0
    EXPECT_EQ(StarRating::Coins(3, config), 10);
}

TEST(StarRating, TheReasonSaysWhatWasMissing) {
    RewardConfigData config;
    EXPECT_EQ(StarRating::Reason(true, 0.5f, 0.2f, "blue", config),
              "Painted 50 %, 20 % in blue. Next time paint 80 % of the chair and use more blue for another star.");
    EXPECT_EQ(StarRating::Reason(true, 0.9f, 0.7f, "blue", config),
              "Painted 90 %, 70 % in blue: just as the customer wished!");
    EXPECT_NE(StarRating::Reason(false, 0.9f, 0.7f, "blue", config).find("Fix more parts"), std::string::npos);
}
