#pragma once
// The shared uniform random generator. Seeded from the clock unless the app is given a seed.
#include <cstdint>

namespace Engine {

class Random {
public:
    static void Seed(uint64_t seed);
    /// Seeds from the clock (the default at start-up) and returns the seed, so a recording can
    /// keep it.
    static uint64_t SeedFromClock();
    /// An integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    /// A float in [min, max], both ends included.
    static float Range(float min, float max);
    /// A float in [0, 1].
    static float Value();
};

} // namespace Engine
