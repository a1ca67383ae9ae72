#pragma once
// How a tween moves through its duration and what it does when a loop ends.
namespace Engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

/// Restart jumps back to the start value for each loop; Yoyo plays every other loop backwards.
enum class LoopType { Restart, Yoyo };

/// The eased progress for linear progress t in [0, 1]; exactly 0 at 0 and exactly 1 at 1.
float ApplyEase(Ease ease, float t);

} // namespace Engine
