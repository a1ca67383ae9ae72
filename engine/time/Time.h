#pragma once
// Time as the game reads it. Durations are in seconds of game time unless named unscaled.
#include <cstdint>

namespace Engine {

class Time {
public:
    /// This frame's game time step; inside a physics step, the fixed step.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    /// Game time since the start of the run.
    static double Now();
    static double UnscaledNow();
    static int64_t FrameCount();
    static float TimeScale();
    /// 0 stops game time: timers, routine waits, tweens and physics steps all wait.
    static void SetTimeScale(float scale);
};

} // namespace Engine
