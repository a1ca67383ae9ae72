/*
 * Wraps values and moves or blends numbers and angles. The angle functions rest on Repeat; those
 * that move or blend add a signed difference to the start and do not wrap the result.
 */
#include "engine/math/Mathf.h"

namespace Engine::Mathf {

float Repeat(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    // floor rounds down for negatives too: -30 with length 360 gives -30 + 360 = 330.
    float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on length for tiny negative inputs.
    return r >= length ? 0.0f : r;
}

float WrapAngle(float degrees) {
    return Repeat(degrees, 360.0f);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Going from 350 to 10 ends at 370, not 10, so the value does not jump.
    if (std::fabs(delta) <= maxDelta) return current + delta;
    return current + (delta > 0.0f ? maxDelta : -maxDelta);
}

} // namespace Engine::Mathf
