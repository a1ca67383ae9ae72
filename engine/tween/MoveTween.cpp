/*
 * Interpolates linearly between the position read at construction and the requested one.
 */
#include "engine/tween/MoveTween.h"

namespace Engine {

MoveTween::MoveTween(Transform& target, const Vector3& to, float duration)
    : Tween(duration), _target(target), _from(target.Position()), _to(to) {}

void MoveTween::Apply(float progress) {
    Transform* target = _target.Get();
    if (!target) return;
    // End points are written directly, so rounding cannot leave the transform beside them.
    if (progress <= 0.0f)
        target->SetPosition(_from);
    else if (progress >= 1.0f)
        target->SetPosition(_to);
    else
        target->SetPosition(_from + (_to - _from) * progress);
}

} // namespace Engine
