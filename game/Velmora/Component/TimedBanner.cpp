/*
 * Counts unscaled time from each OnEnable and switches its own object off once seconds is reached.
 * Resetting in OnEnable gives every showing the full time, even after an early hide.
 */
#include "Velmora/Component/TimedBanner.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/Time.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<TimedBanner, Engine::Component> registration;
}

void TimedBanner::Describe(Engine::TypeBuilder<TimedBanner>& type) {
    type.Field("seconds", &TimedBanner::seconds);
}

void TimedBanner::OnEnable() {
    _elapsed = 0.0f;
}

void TimedBanner::OnUpdate() {
    _elapsed += Engine::Time::UnscaledDeltaTime();
    if (_elapsed >= seconds) GetSceneObject().SetActive(false);
}

} // namespace Velmora::Component
