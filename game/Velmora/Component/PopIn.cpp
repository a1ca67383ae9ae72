/*
 * Animates its object's scale from a reduced size each time it is enabled. OnCreate saves the
 * authored scale, from which Apply computes every later one; OnEnable restarts the clock and
 * OnUpdate advances it until duration is reached.
 */
#include "Velmora/Component/PopIn.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<PopIn, Engine::Component> registration;

// Out-back easing: passes 1 at about 60 % of the way, peaks near 1.1 and settles at 1.
float OutBack(float t) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    // At t = 0 the terms cancel to 0; at t = 0.5 they give 1 - 0.338 + 0.425, about 1.09.
    return 1.0f + c3 * u * u * u + c1 * u * u;
}
} // namespace

void PopIn::Describe(Engine::TypeBuilder<PopIn>& type) {
    type.Field("duration", &PopIn::duration).Field("fromScale", &PopIn::fromScale);
}

void PopIn::OnCreate() {
    _authoredScale = GetTransform().LocalScale();
    _elapsed = duration;
}

void PopIn::OnEnable() {
    _elapsed = 0.0f;
    Apply(fromScale);
}

void PopIn::OnUpdate() {
    if (!IsPopping()) return;
    _elapsed += Engine::Time::DeltaTime();
    // The clamp makes a last step that overshoots duration land exactly on the authored scale.
    const float t = duration > 0.0f ? std::clamp(_elapsed / duration, 0.0f, 1.0f) : 1.0f;
    Apply(fromScale + (1.0f - fromScale) * OutBack(t));
}

void PopIn::Apply(float share) {
    GetTransform().SetLocalScale(
        Engine::Vector3(_authoredScale.x * share, _authoredScale.y * share, _authoredScale.z));
}

} // namespace Velmora::Component
