#pragma once
// Shakes a transform's local position in its x-y plane around where it was when the tween was
// made. The path is drawn up front from the shared random generator: vibrato points a second,
// each turned about half way round from the last (plus up to randomness degrees either way), and
// with fadeOut each one smaller than the last. It starts and ends at zero offset, so the end state
// is exactly the starting position.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

#include <vector>

namespace Engine {

class ShakeTween final : public Tween {
public:
    ShakeTween(Transform& target, float duration, float strength, int vibrato, float randomness,
               bool fadeOut);

protected:
    bool IsTargetAlive() const override { return _target.IsAlive(); }
    const Object* Target() const override { return _target.Get(); }
    void Apply(float progress) override;

private:
    Ref<Transform> _target;
    Vector3 _start;
    std::vector<Vector3> _path; // offsets, first and last zero
};

} // namespace Engine
