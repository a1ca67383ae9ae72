#pragma once
// Where text sits in its rectangle, or a layout group's children in its area.
#include "engine/math/Vector.h"

namespace Engine {

enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// The alignment as fractions of the free room: x 0 left, 0.5 centre, 1 right; y 0 bottom, 1 top.
Vector2 AlignmentFraction(Alignment alignment);

} // namespace Engine
