/*
 * Turns elapsed unscaled time into one progress value that sets opacity, input and position
 * together. Enabling records the resting place and restarts the clock. Running out of time or
 * being disabled both end through Finish.
 */
#include "engine/ui/ScreenTransition.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSettings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

namespace {
TypeRegistration<ScreenTransition, Component> registration;
}

void ScreenTransition::Describe(TypeBuilder<ScreenTransition>& type) {
    type.Field("duration", &ScreenTransition::duration).Field("offset", &ScreenTransition::offset);
}

void ScreenTransition::OnEnable() {
    _group = GetComponent<CanvasGroup>();
    if (!_group) _group = GetSceneObject().AddComponent<CanvasGroup>();
    _rect = dynamic_cast<RectTransform*>(&GetSceneObject().GetTransform());
    // Disabling mid-slide runs Finish first, so re-enabling reads the true place here, not a
    // half-slid one.
    if (RectTransform* rect = _rect.Get()) _restPosition = rect->anchoredPosition;
    _elapsed = 0.0f;
    _running = duration > 0.0f;
    Apply(_running ? 0.0f : 1.0f);
}

void ScreenTransition::OnDisable() {
    Finish();
}

void ScreenTransition::OnUpdate() {
    if (!_running) return;
    _elapsed += Time::UnscaledDeltaTime();
    // Testing this first also keeps a duration set to zero mid-run from being divided by.
    if (_elapsed >= duration)
        Finish();
    else
        Apply(_elapsed / duration);
}

void ScreenTransition::Finish() {
    if (!_running) return;
    _running = false;
    Apply(1.0f);
}

void ScreenTransition::Apply(float t) {
    const float eased = ApplyEase(Ease::OutQuad, std::clamp(t, 0.0f, 1.0f));
    if (CanvasGroup* group = _group.Get()) {
        group->alpha = eased;
        group->takesInput = t >= 1.0f;
    }
    // Halfway, OutQuad gives 0.75, so a y offset of -60 leaves 15 still to slide.
    if (RectTransform* rect = _rect.Get()) rect->anchoredPosition = _restPosition + offset * (1.0f - eased);
}

} // namespace Engine
