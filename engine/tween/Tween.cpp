/*
 * Runs the clock and state of a single tween. Advance adds time and either writes the eased
 * progress through the subclass's Apply or, at the end of the last loop, hands over to Complete.
 * Complete writes the final value and then runs the callbacks. Only a running tween advances or
 * completes, and a dead target or a throwing Apply turns it to Killed, with no callbacks.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Component.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace Engine {

namespace {
constexpr double EndSlack = 1e-6; // seconds
}

Tween::Tween(float duration)
    : _duration(std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f), _startFrame(Time::FrameCount()) {}

void Tween::SetLoops(int loops, LoopType type) {
    _loops = loops == 0 ? 1 : loops;
    _loopType = type;
}

void Tween::AddCompletion(std::function<void()> callback) {
    if (callback) _onComplete.push_back(std::move(callback));
}

bool Tween::Targets(const Object& object) const {
    const Object* target = Target();
    if (!target) return false;
    if (target == &object) return true;
    // A tween aimed at a component also matches the scene object that component is attached to.
    auto* component = dynamic_cast<const Component*>(target);
    return component && component->IsAttached() && &component->GetSceneObject() == &object;
}

float Tween::ProgressAt(double elapsed) const {
    if (_duration <= 0.0f) return EndProgress();
    double loops = elapsed / _duration;
    double loop = std::floor(loops);
    auto t = static_cast<float>(loops - loop);
    // Odd loops of a Yoyo run backwards: with duration 2 and elapsed 2.5, loop is 1 and t is 0.25,
    // so 0.75 is eased.
    bool backwards = _loopType == LoopType::Yoyo && static_cast<int64_t>(loop) % 2 == 1;
    // A backward leg is the forward one played in reverse, so it eases in mirror image.
    return ApplyEase(_ease, backwards ? 1.0f - t : t);
}

float Tween::EndProgress() const {
    // An even number of Yoyo legs finishes at the start value; an endless tween has no last leg
    // and ends on the target value.
    bool endsBackwards = _loopType == LoopType::Yoyo && _loops > 0 && _loops % 2 == 0;
    return endsBackwards ? 0.0f : 1.0f;
}

bool Tween::ApplyGuarded(float progress) {
    try {
        Apply(progress);
        return true;
    } catch (const std::exception& error) {
        Log::Error(std::string("Tween: writing the value failed, the tween is stopped: ") + error.what());
    } catch (...) {
        Log::Error("Tween: writing the value failed, the tween is stopped.");
    }
    // Also replaces the Completed mark set by Complete, which then returns before running
    // callbacks.
    _state = State::Killed;
    return false;
}

void Tween::Advance(double dt) {
    if (_state != State::Running) return;
    if (!IsTargetAlive()) {
        _state = State::Killed;
        return;
    }
    // Negative or non-finite steps count as 0, so the clock never goes back.
    _elapsed += std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    // Frame lengths summed in floating point may fall a hair short of the end; that counts as there.
    if (_loops > 0 && _elapsed + EndSlack >= static_cast<double>(_duration) * _loops) {
        Complete();
        return;
    }
    ApplyGuarded(ProgressAt(_elapsed));
}

void Tween::Complete() {
    if (_state != State::Running) return;
    if (!IsTargetAlive()) {
        _state = State::Killed;
        return;
    }
    // Marked first: a callback completing this tween again, or completing all, finds it done.
    _state = State::Completed;
    if (!ApplyGuarded(EndProgress())) return;
    // Callbacks run from a local list, so the member is not walked while they execute, and their
    // captures are released on return.
    std::vector<std::function<void()>> callbacks = std::move(_onComplete);
    _onComplete.clear();
    for (auto& callback : callbacks) {
        try {
            callback();
        } catch (const std::exception& error) {
            Log::Error(std::string("Tween: a completion callback failed: ") + error.what());
        } catch (...) {
            Log::Error("Tween: a completion callback failed.");
        }
    }
}

} // namespace Engine
