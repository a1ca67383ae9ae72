/*
 * Maps linear progress, clamped to 0 to 1, onto a quadratic easing curve.
 */
#include "engine/tween/TweenSettings.h"

#include "engine/math/Mathf.h"

namespace Engine {

float ApplyEase(Ease ease, float t) {
    t = Mathf::Clamp01(t);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        // The halves meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

} // namespace Engine
