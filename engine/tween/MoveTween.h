#pragma once
// Moves a transform's world position from where it was when the tween was made to a target.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace Engine {

class MoveTween final : public Tween {
public:
    MoveTween(Transform& target, const Vector3& to, float duration);

protected:
    bool IsTargetAlive() const override { return _target.IsAlive(); }
    const Object* Target() const override { return _target.Get(); }
    void Apply(float progress) override;

private:
    Ref<Transform> _target;
    Vector3 _from;
    Vector3 _to;
};

} // namespace Engine
