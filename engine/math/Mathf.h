#pragma once
// Scalar helpers. Angles are in degrees.
#include <algorithm>
#include <cmath>

namespace Engine::Mathf {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Epsilon = 1e-6f;

inline float Clamp(float value, float min, float max) {
    return std::clamp(value, min, max);
}
inline float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}
/// Linear interpolation with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
/// Where value lies between a and b, clamped to [0, 1]; 0 when a equals b.
inline float InverseLerp(float a, float b, float value) {
    return a == b ? 0.0f : Clamp01((value - a) / (b - a));
}
/// t wrapped into [0, length).
float Repeat(float t, float length);
/// An angle wrapped into [0, 360).
float WrapAngle(float degrees);
/// Shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
/// Lerp between two angles the shortest way round; t clamped to [0, 1].
float LerpAngle(float a, float b, float t);
/// Moves current towards target by at most maxDelta, never overshooting.
float MoveTowards(float current, float target, float maxDelta);
/// MoveTowards for angles, the shortest way round.
float MoveTowardsAngle(float current, float target, float maxDelta);
inline bool Approximately(float a, float b, float tolerance = 1e-5f) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace Engine::Mathf
