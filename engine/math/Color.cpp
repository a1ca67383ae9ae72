/*
 * Blends colours and prints them with three decimals; snprintf cuts text that would not fit the
 * buffer instead of writing past its end.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

Color Color::Lerp(const Color& from, const Color& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

std::string Color::ToString() const {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "RGBA(%.3f, %.3f, %.3f, %.3f)", r, g, b, a);
    return buffer;
}

} // namespace Engine
