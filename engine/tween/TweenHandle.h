#pragma once
// A copyable handle to a tween. It never keeps the tween alive: once the tween has finished, been
// killed or gone with its runtime, every call is harmless and IsActive reads false.
#include "engine/tween/TweenSettings.h"

#include <functional>
#include <memory>

namespace Engine {

class Tween;

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : _tween(std::move(tween)) {}

    /// Still running (not completed, killed or dead with its target).
    bool IsActive() const;
    /// Jumps to the end state at once and runs the completion callbacks. A tween whose target is
    /// gone just stops.
    void Complete();
    /// Stops where it is; no completion callbacks.
    void Kill();

    /// Adds a callback for when the tween completes (on its own or by Complete); never after Kill
    /// or once the target is destroyed. Callbacks run in the order added.
    TweenHandle& OnComplete(std::function<void()> callback);
    TweenHandle& SetEase(Ease ease);
    /// loops < 0 repeats forever (Complete then ends on the target value); 0 counts as 1.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);

private:
    std::weak_ptr<Tween> _tween;
};

} // namespace Engine
