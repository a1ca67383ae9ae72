/*
 * Answers time queries from the current runtime's clock, looked up anew on each call. With no
 * runtime, reads come from a default-constructed idle clock and SetTimeScale does nothing.
 */
#include "engine/time/Time.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace Engine {

namespace {
const Clock& CurrentClock() {
    static const Clock idle;
    Runtime* runtime = Runtime::Current();
    return runtime ? runtime->GetClock() : idle;
}
} // namespace

float Time::DeltaTime() {
    const Clock& clock = CurrentClock();
    return static_cast<float>(clock.inPhysicsStep ? clock.fixedStep : clock.delta);
}
float Time::UnscaledDeltaTime() {
    return static_cast<float>(CurrentClock().unscaledDelta);
}
float Time::FixedDeltaTime() {
    return static_cast<float>(CurrentClock().fixedStep);
}
double Time::Now() {
    return CurrentClock().now;
}
double Time::UnscaledNow() {
    return CurrentClock().unscaledNow;
}
int64_t Time::FrameCount() {
    return CurrentClock().frame;
}
float Time::TimeScale() {
    return static_cast<float>(CurrentClock().timeScale);
}

void Time::SetTimeScale(float scale) {
    // Negative scales become 0, so game time cannot run backwards; NaN also becomes 0, because
    // std::max keeps its first argument when the comparison fails.
    if (Runtime* runtime = Runtime::Current()) runtime->GetClock().timeScale = std::max(0.0f, scale);
}

} // namespace Engine
