// The shared generator's draws are fixed by its seed on every platform: a recording keeps only
// the seed, so a browser's run replayed on a desktop must draw these very numbers.
#include "engine/services/Random.h"

#include <climits>
#include <gtest/gtest.h>
#include <random>
#include <utility>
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

// On the desktop the draws equal what std::uniform_int_distribution gives with GCC's library, so
// seeds authored before the draw was written out keep their levels.
TEST(Random, IntegerRangesMatchGccsDistributionOnTheDesktop) {
#if defined(__GLIBCXX__)
    const std::pair<int, int> ranges[] = {
        {0, 1}, {0, 2}, {0, 4}, {-5, 5}, {7, 1000}, {0, 1 << 30}, {INT_MIN, INT_MAX}};
    for (uint64_t seed : {0ull, 2ull, 7ull, 123456789ull}) {
        for (auto [min, maxExclusive] : ranges) {
            Random::Seed(seed);
            std::mt19937_64 reference(seed);
            std::uniform_int_distribution<int> distribution(min, maxExclusive - 1);
            for (int i = 0; i < 200; ++i)
                ASSERT_EQ(Random::Range(min, maxExclusive), distribution(reference))
                    << "seed " << seed << ", [" << min << ", " << maxExclusive << "), draw " << i;
        }
    }
#else
    GTEST_SKIP() << "GCC's library only";
#endif
}
