// The shared generator's draws are fixed by its seed on every platform: a recording keeps only
// the seed, so a browser's run replayed on a desktop must draw these very numbers.
#include "engine/services/Random.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

using namespace Engine;

TEST(Random, ASeedGivesTheSameIntegersEverywhere) {
    struct Case {
        int min, maxExclusive;
        std::vector<int> draws;
    };
    const Case cases[] = {
        {0, 10, {3, 6, 4, 7, 2, 6}},
        {-5, 5, {-3, 4, 2, -5, -1, -2}},
        {0, 3, {0, 0, 0, 2, 1, 2}},
        {100, 1000, {429, 536, 622, 308, 433, 569}},
        {0, 2, {0, 1, 1, 1, 1, 1}},
        {INT_MIN, INT_MAX, {-2093449283, -469987085, 813899296, -1721240062, -196232221, 1684550953}},
    };
    Random::Seed(2026);
    for (const Case& c : cases) {
        std::vector<int> draws;
        for (size_t i = 0; i < c.draws.size(); ++i)
            draws.push_back(Random::Range(c.min, c.maxExclusive));
        EXPECT_EQ(draws, c.draws) << "[" << c.min << ", " << c.maxExclusive << ")";
    }
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, -1), 4);
}
