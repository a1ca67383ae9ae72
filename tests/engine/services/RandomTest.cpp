#include "engine/services/Random.h"

#include <gtest/gtest.h>

#include <random>

namespace Engine {
namespace {

// Seeds give the same numbers on every build: the desktop's and the browser's standard libraries
// would not agree if the draw went through std::uniform_int_distribution. On the desktop build
// the draws must still equal what that distribution gave, so existing seeds keep their levels.
TEST(Random, IntegerRangesMatchTheDesktopLibrarysNumbersForEverySeed) {
    struct Case {
        int min, maxExclusive;
    };
    const Case cases[] = {{0, 1},  {0, 2},    {0, 3},       {0, 4},
                          {-5, 5}, {7, 1000}, {0, 1 << 30}, {-2147483647 - 1, 2147483647}};
    for (uint64_t seed : {0ull, 2ull, 7ull, 123456789ull}) {
        for (const Case& c : cases) {
            Random::Seed(seed);
            std::mt19937_64 reference(seed);
            for (int i = 0; i < 200; ++i) {
                int value = Random::Range(c.min, c.maxExclusive);
                ASSERT_GE(value, c.min);
                ASSERT_LT(value, c.maxExclusive);
#if defined(__GLIBCXX__)
                std::uniform_int_distribution<int> distribution(c.min, c.maxExclusive - 1);
                ASSERT_EQ(value, distribution(reference)) << "seed " << seed << ", draw " << i;
#endif
            }
        }
    }
}

TEST(Random, AnEmptyOrReversedRangeGivesItsMinimum) {
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
}

} // namespace
} // namespace Engine
