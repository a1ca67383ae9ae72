/*
 * Records when a suspended routine may resume; both waits exclude the current frame.
 */
#include "engine/time/Routine.h"

#include "engine/time/Time.h"

namespace Engine {

void NextFrame::await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().resumeFrame = Time::FrameCount() + 1;
    // Clears the time left by an earlier Seconds.
    handle.promise().resumeTime = -1.0;
}

void Seconds::await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().resumeFrame = Time::FrameCount() + 1;
    handle.promise().resumeTime = Time::Now() + duration;
}

} // namespace Engine
