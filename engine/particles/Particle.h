#pragma once
// One live particle, in world space.
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace Engine {

struct Particle {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
    Color color;
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

} // namespace Engine
