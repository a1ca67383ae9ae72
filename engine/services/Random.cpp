#include "engine/services/Random.h"

#include <chrono>
#include <random>

namespace Engine {

namespace {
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
    std::uniform_int_distribution<int> distribution(min, maxExclusive - 1);
    return distribution(Generator());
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
