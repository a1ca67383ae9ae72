#pragma once
#include "engine/math/Vector.h"

namespace Engine {

/// A half-line in world space. Queries normalise the direction themselves, so distances along a
/// ray are always in world units.
struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace Engine
