#pragma once
// One running tween: its clock, easing and loops, and the completion callbacks. The kinds
// (ValueTween, MoveTween, ShakeTween) say what a progress value means for their target. The
// Tweens system owns every tween; handles only observe them.
#include "engine/tween/TweenSettings.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

class Object;

class Tween {
public:
    explicit Tween(float duration);
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    bool IsRunning() const { return _state == State::Running; }

    /// Moves the clock on by dt of game time; finishes the tween when its last loop ends.
    void Advance(double dt);
    /// Jumps to the end state of the last loop, then runs the completion callbacks once.
    void Complete();
    /// Stops where it is, without callbacks.
    void Kill() { _state = State::Killed; }

    void SetEase(Ease ease) { _ease = ease; }
    /// loops < 0 repeats forever; 0 counts as 1.
    void SetLoops(int loops, LoopType type);
    void AddCompletion(std::function<void()> callback);

    /// True when the tween works on object, or on a component of object.
    bool Targets(const Object& object) const;

    /// The frame it was made in; that frame's time had passed before it existed.
    int64_t StartFrame() const { return _startFrame; }

protected:
    virtual bool IsTargetAlive() const = 0;
    /// The object the tween writes to (or the owner of its setter), null once destroyed.
    virtual const Object* Target() const = 0;
    /// Writes the value at an eased progress: 0 is the start value, 1 the end value.
    virtual void Apply(float progress) = 0;

private:
    enum class State { Running, Completed, Killed };

    float ProgressAt(double elapsed) const;
    float EndProgress() const;
    bool ApplyGuarded(float progress);

    float _duration;
    double _elapsed = 0.0;
    Ease _ease = Ease::OutQuad;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    State _state = State::Running;
    int64_t _startFrame;
    std::vector<std::function<void()>> _onComplete;
};

} // namespace Engine
