#pragma once
// One authored animator state. With a duration it ends after that many seconds: it goes on to
// `next` when there is one, starts over when it loops, and otherwise holds its end. Without a
// duration it lasts until a transition or Play leaves it. The pose offset (local position and
// Euler rotation) is added to the object's local pose while the state is current.
#include "engine/animation/AnimatorTransition.h"
#include "engine/math/Vector.h"

#include <string>
#include <vector>

namespace Engine {

struct AnimatorState {
    std::string name;
    float duration = 0.0f;
    bool loop = false;
    std::string next;
    std::vector<AnimatorTransition> transitions;
    Vector3 position{0.0f};
    Vector3 rotation{0.0f};

    static void Describe(TypeBuilder<AnimatorState>& type);
};

} // namespace Engine
