#include "engine/services/Random.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace Engine {

namespace {

__extension__ using Wide = unsigned __int128; // both compilers have it; ISO C++ does not

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return generator;
}
} // namespace

void Random::Seed(uint64_t seed) {
    Generator().seed(seed);
}

void Random::SeedFromClock() {
    Generator().seed(
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // The standard distributions differ between standard libraries, so a seed would give other
    // numbers in the browser build than on the desktop. This is Lemire's multiply-and-reject
    // reduction of one 64-bit draw, which is also what GCC's library does for this generator, so
    // the numbers of a seed stay what they were.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    Wide product = static_cast<Wide>(Generator()()) * range;
    uint64_t low = static_cast<uint64_t>(product);
    if (low < range) {
        const uint64_t threshold = (0 - range) % range;
        while (low < threshold) {
            product = static_cast<Wide>(Generator()()) * range;
            low = static_cast<uint64_t>(product);
        }
    }
    return static_cast<int>(min + static_cast<int64_t>(product >> 64));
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
