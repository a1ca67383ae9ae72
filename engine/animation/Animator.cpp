/*
 * Runs an animation state machine and adds the current state's pose offset to the object's local
 * transform. Each update adds the frame time to the state clock, takes one ready transition or
 * else follows timed exits, and last blends the pose. State changes go through Enter, which
 * restarts the clock and the blend and then raises an event, so handlers may switch or edit states
 * in the middle of an update. The current state is therefore held by name and looked up again at
 * each stage.
 */
#include "engine/animation/Animator.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
TypeRegistration<Animator, Component> registration;

// Bounds a chain of timed exits in one update, so zero-length cycles cannot hang a frame.
constexpr int MaxTimedExitsPerUpdate = 8;
// Frame lengths summed in float may fall a hair short of a state's end; that counts as the end.
constexpr float EndSlack = 1e-5f;
} // namespace

void Animator::Describe(TypeBuilder<Animator>& type) {
    type.Field("states", &Animator::states)
        .Field("defaultState", &Animator::defaultState)
        .Field("blendDuration", &Animator::blendDuration);
}

std::string Animator::Where() const {
    return IsAttached() ? GetSceneObject().Path() : std::string("?");
}

// The whole text is the key, so a fault met every frame logs once, while another object path or
// state name logs anew.
void Animator::WarnOnce(const std::string& message) {
    if (_warned.insert(message).second) Log::Warning(message);
}

// With duplicate names the first state wins. The pointer leads into the vector and holds only
// until states is changed.
const AnimatorState* Animator::FindState(std::string_view name) const {
    for (const AnimatorState& state : states) {
        if (state.name == name) return &state;
    }
    return nullptr;
}

void Animator::Play(std::string_view name) {
    const AnimatorState* state = FindState(name);
    if (!state) {
        Log::Warning("Animator on '" + Where() + "': no state named '" + std::string(name) + "'.");
        return;
    }
    // Before the start this also sets _entered, so OnStart leaves the played state alone instead
    // of entering the default.
    Enter(*state);
}

float Animator::NormalizedTime() const {
    const AnimatorState* state = FindState(_current);
    if (!state || !(state->duration > 0.0f)) return 0.0f;
    float t = _stateTime / state->duration;
    // A next state outranks loop, so only a loop without one wraps: 2.5 s into a 2 s state gives
    // 1.25, read as 0.25 here and as 1 below.
    if (state->loop && state->next.empty()) return t - std::floor(t);
    return Mathf::Clamp01(t);
}

void Animator::SetBool(std::string_view name, bool value) {
    auto it = _bools.find(name);
    if (it == _bools.end())
        _bools.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Animator::GetBool(std::string_view name) const {
    auto it = _bools.find(name);
    return it != _bools.end() && it->second;
}

void Animator::SetTrigger(std::string_view name) {
    if (!name.empty()) _triggers.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    // Erasing goes through the iterator because find accepts a string_view through std::less<>,
    // while erase by key does not before C++23.
    auto it = _triggers.find(name);
    if (it != _triggers.end()) _triggers.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return _triggers.find(name) != _triggers.end();
}

void Animator::OnStart() {
    if (!_entered) EnterDefault();
}

void Animator::EnterDefault() {
    // _entered stays false here, so OnUpdate tries again each frame until there are states.
    if (states.empty()) return;
    const AnimatorState* state = defaultState.empty() ? &states.front() : FindState(defaultState);
    if (!state) {
        WarnOnce("Animator on '" + Where() + "': no default state named '" + defaultState +
                 "'; starting in '" + states.front().name + "'.");
        state = &states.front();
    }
    Enter(*state);
}

void Animator::Enter(const AnimatorState& state) {
    std::string name = state.name; // a handler may edit the states
    _current = name;
    _entered = true;
    _stateTime = 0.0f;
    // FollowTimedExits compares this count to notice an entry made by a handler.
    ++_entries;
    // The blend starts from the offset now on the transform, so a state entered halfway through a
    // blend causes no jump.
    _blendFromPosition = _appliedPosition;
    _blendFromRotation = _appliedRotation;
    _blendTime = 0.0f;
    // Raised last, so a handler sees the finished entry and its own Play is not overwritten here.
    _stateEntered.Raise(name);
}

// List order is priority: the first transition that passes wins. The trigger is only tested here;
// OnUpdate consumes it.
const AnimatorTransition* Animator::ReadyTransition(const AnimatorState& state) {
    for (const AnimatorTransition& transition : state.transitions) {
        if (transition.trigger.empty() && transition.parameter.empty()) continue;
        if (!transition.trigger.empty() && !IsTriggerSet(transition.trigger)) continue;
        if (!transition.parameter.empty() && GetBool(transition.parameter) != transition.value) continue;
        // OnUpdate dereferences the target without a null check, so a transition to a missing
        // state must be skipped here; later ones still get their turn.
        if (!FindState(transition.to)) {
            WarnOnce("Animator on '" + Where() + "': state '" + state.name + "' has a transition to '" +
                     transition.to + "', which is not a state.");
            continue;
        }
        return &transition;
    }
    return nullptr;
}

void Animator::OnUpdate() {
    float dt = Time::DeltaTime();
    if (!_entered) EnterDefault(); // states given after the start
    if (const AnimatorState* state = FindState(_current)) {
        _stateTime += dt;
        if (const AnimatorTransition* transition = ReadyTransition(*state)) {
            std::string to = transition->to;
            // Cleared before Enter, so a handler that sets the same trigger again keeps it for the
            // next update.
            if (!transition->trigger.empty()) ResetTrigger(transition->trigger);
            Enter(*FindState(to));
        } else {
            FollowTimedExits();
        }
    }
    UpdatePose(dt);
}

// Walks through as many ended states as the elapsed time covers. With 0.5 s states A, B and C and
// 1.2 s on A's clock, B gets 0.7 s, C gets 0.2 s, and the walk stops there.
void Animator::FollowTimedExits() {
    for (int hop = 0; hop < MaxTimedExitsPerUpdate; ++hop) {
        const AnimatorState* state = FindState(_current);
        if (!state || !(state->duration > 0.0f) || _stateTime + EndSlack < state->duration) return;
        if (state->next.empty()) {
            // The slack lets a time just short of the end wrap too: 0.999995 of 1 s becomes about
            // 0.000005 after fmod, and less the slack it is negative, so max makes it 0.
            if (state->loop)
                _stateTime = std::max(0.0f, std::fmod(_stateTime + EndSlack, state->duration) - EndSlack);
            return;
        }
        const AnimatorState* next = FindState(state->next);
        if (!next) {
            WarnOnce("Animator on '" + Where() + "': state '" + state->name + "' goes on to '" + state->next +
                     "', which is not a state.");
            return;
        }
        // The time past the end carries into the next state, so chains keep their rhythm.
        float over = std::max(0.0f, _stateTime - state->duration);
        uint64_t entry = _entries + 1;
        // A handler may edit states during this call, so state and next must not be used after it.
        Enter(*next);
        if (_entries == entry) _stateTime = over; // unless a handler played another state
    }
}

void Animator::UpdatePose(float dt) {
    const AnimatorState* state = FindState(_current);
    Vector3 targetPosition = state ? state->position : Vectors::Zero;
    Vector3 targetEuler = state ? state->rotation : Vectors::Zero;
    // A zero target alone is not enough to stop: an offset still on the transform has to blend
    // away first.
    bool targetIsZero = targetPosition == Vectors::Zero && targetEuler == Vectors::Zero;
    bool appliedIsZero = _appliedPosition == Vectors::Zero && _appliedRotation == IdentityRotation();
    if (targetIsZero && appliedIsZero) return; // animators without offsets never touch the transform

    Quaternion targetRotation =
        targetEuler == Vectors::Zero ? IdentityRotation() : Rotation::Euler(targetEuler);
    // Advanced before the weight is taken, so the first frame already moves: 0.03 s of a 0.15 s
    // blend gives 0.2.
    _blendTime += dt;
    float weight = blendDuration > 0.0f ? Mathf::Clamp01(_blendTime / blendDuration) : 1.0f;
    // The end applies the target itself rather than an interpolated value, so a return to zero is
    // exact and the early exit above can hold.
    if (weight >= 1.0f) {
        ApplyPose(targetPosition, targetRotation);
        return;
    }
    ApplyPose(_blendFromPosition + (targetPosition - _blendFromPosition) * weight,
              Rotation::Slerp(_blendFromRotation, targetRotation, weight));
}

void Animator::ApplyPose(const Vector3& position, const Quaternion& rotation) {
    // Take the old offset off and put the new one on, keeping what others did to the pose meanwhile.
    Transform& transform = GetTransform();
    // With a local x of 5 and an old offset of 2 the base is 3, so a new offset of 3 gives 6.
    Vector3 basePosition = transform.LocalPosition() - _appliedPosition;
    // The offset is multiplied on the right, so its inverse must go on the right too.
    Quaternion baseRotation = transform.LocalRotation() * glm::inverse(_appliedRotation);
    transform.SetLocalPosition(basePosition + position);
    transform.SetLocalRotation(baseRotation * rotation);
    // These must match what was just added, since the next call subtracts them.
    _appliedPosition = position;
    _appliedRotation = rotation;
}

void Animator::OnDisable() {
    if (_appliedPosition != Vectors::Zero || _appliedRotation != IdentityRotation()) {
        ApplyPose(Vectors::Zero, IdentityRotation());
    }
    // The blend start must match the bare transform too, or a blend cut short would bring back
    // part of the removed offset.
    _blendFromPosition = Vectors::Zero;
    _blendFromRotation = IdentityRotation();
}

} // namespace Engine
