#include "engine/services/Random.h"

#include <chrono>
#include <random>

namespace Engine {

namespace {
/// The high and low halves of a * b, without a 128-bit type (not every target has one).
void Multiply(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32, bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    uint64_t lowLow = aLow * bLow, highLow = aHigh * bLow, lowHigh = aLow * bHigh, highHigh = aHigh * bHigh;
    uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + lowHigh;
    low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
    high = highHigh + (highLow >> 32) + (middle >> 32);
}

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return generator;
}
} // namespace

void Random::Seed(uint64_t seed) {
    Generator().seed(seed);
}

uint64_t Random::SeedFromClock() {
    auto seed = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    Generator().seed(seed);
    return seed;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Lemire's nearly divisionless draw, written out rather than left to std::uniform_int_distribution,
    // whose algorithm each standard library chooses: a run recorded in a browser must draw the
    // same numbers from its seed when replayed on a desktop. (It is the algorithm GCC's library
    // uses for a 64-bit generator, so seeds keep the numbers they gave before.)
    uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(min));
    uint64_t high = 0, low = 0;
    Multiply(Generator()(), range, high, low);
    if (low < range) {
        uint64_t threshold = (0 - range) % range;
        while (low < threshold)
            Multiply(Generator()(), range, high, low);
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(high));
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // Draw in [0, 1] with both ends reachable, then scale.
    uint64_t bits = Generator()() >> 40; // 24 random bits
    float unit = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * unit;
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

} // namespace Engine
