#pragma once
#include <cstdint>

/// How CamFollower moves its camera in each physics step.
enum class TypeCam : int32_t {
    NotWork = 0,   // stays where it is
    Follower = 1,  // smoothed chase from behind and above
    Vector = 2,    // smoothed approach to a fixed offset from the target
    MovePoint = 3, // straight move and turn onto the target's own pose
};
