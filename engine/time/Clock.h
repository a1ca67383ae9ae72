#pragma once
#include <cstdint>

namespace Engine {

/// The runtime's time state: advanced once per frame, read through Time.
struct Clock {
    double now = 0.0; // game time since start (scaled)
    double unscaledNow = 0.0;
    double delta = 0.0; // this frame's game time step
    double unscaledDelta = 0.0;
    double timeScale = 1.0; // 0 stops game time
    double fixedStep = 0.02;
    double maxCatchUp = 0.333; // at most this much game time of physics steps per frame
    double physicsAccumulator = 0.0;
    int64_t frame = 0;
    bool inPhysicsStep = false;
};

} // namespace Engine
