/*
 * Builds a zigzag path of offsets in the constructor and replays it in Apply, which blends between
 * neighbouring points and adds the result to the starting position. All random draws happen in the
 * constructor, so Apply gives the same position for the same progress.
 */
#include "engine/tween/ShakeTween.h"

#include "engine/math/Mathf.h"
#include "engine/services/Random.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr int MaxShakePoints = 10000; // a wild vibrato must not allocate without bound
}

ShakeTween::ShakeTween(Transform& target, float duration, float strength, int vibrato, float randomness,
                       bool fadeOut)
    : Tween(duration), _target(target), _start(target.LocalPosition()) {
    float span = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    float amplitude = std::isfinite(strength) ? std::fabs(strength) : 0.0f;
    float spread = std::isfinite(randomness) ? Mathf::Clamp(randomness, 0.0f, 180.0f) : 0.0f;
    // Ten points a second over 0.5 seconds gives 5 points, and 7 path entries with the zeros at
    // both ends. Clamping while still in double keeps the cast to int in range.
    double wanted = std::round(static_cast<double>(std::max(0, vibrato)) * span);
    int points = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(MaxShakePoints)));

    _path.reserve(static_cast<size_t>(points) + 2);
    _path.push_back(Vectors::Zero);
    float angle = Random::Range(0.0f, 360.0f);
    for (int i = 1; i <= points; ++i) {
        // With 5 points the sizes are 1, 0.8, 0.6, 0.4 and 0.2 times the amplitude.
        float size =
            fadeOut ? amplitude * (1.0f - static_cast<float>(i - 1) / static_cast<float>(points)) : amplitude;
        float radians = angle * Mathf::Deg2Rad;
        _path.emplace_back(std::cos(radians) * size, std::sin(radians) * size, 0.0f);
        angle += 180.0f + Random::Range(-spread, spread);
    }
    _path.push_back(Vectors::Zero);
}

void ShakeTween::Apply(float progress) {
    Transform* target = _target.Get();
    if (!target) return;
    if (progress <= 0.0f || progress >= 1.0f) {
        target->SetLocalPosition(_start);
        return;
    }
    float along = progress * static_cast<float>(_path.size() - 1);
    // With 7 entries, progress 0.25 gives along = 1.5: half way from entry 1 to entry 2. The limit
    // keeps segment + 1 inside the path if rounding reaches the last entry.
    auto segment = std::min(static_cast<size_t>(along), _path.size() - 2);
    float t = along - static_cast<float>(segment);
    target->SetLocalPosition(_start + _path[segment] + (_path[segment + 1] - _path[segment]) * t);
}

} // namespace Engine
