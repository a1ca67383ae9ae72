#pragma once
// A way out of an animator state, taken when its conditions hold: a trigger that is set (taking
// the transition consumes it) and/or a bool parameter with the wanted value. A transition with
// neither condition is never taken; timed exits use the state's `next`.
#include <string>

namespace Engine {

template <class T>
class TypeBuilder;

struct AnimatorTransition {
    std::string to;
    std::string trigger;
    std::string parameter;
    bool value = true;

    static void Describe(TypeBuilder<AnimatorTransition>& type);
};

} // namespace Engine
