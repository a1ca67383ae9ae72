#pragma once
// A small state machine for an object's animation. It enters its default state (or the first) at
// its start and advances in the update phase, in game time: each update takes at most one
// transition whose conditions hold, else follows timed exits. Parameters need no declaring: an
// unset bool reads false. A trigger stays set until a transition takes it or ResetTrigger clears
// it. States with a pose offset move the object's local pose by it, blended over blendDuration;
// the offset comes off again when the animator is disabled.
#include "engine/animation/AnimatorState.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

template <class T>
class TypeBuilder;

class Animator : public Component {
public:
    std::vector<AnimatorState> states;
    std::string defaultState; // empty: the first state
    float blendDuration = 0.15f;

    static void Describe(TypeBuilder<Animator>& type);

    /// Enters the state now (again, from its start, when it is the current one). An unknown name
    /// logs a warning and changes nothing.
    void Play(std::string_view state);
    /// Empty until the first state is entered.
    const std::string& CurrentState() const { return _current; }
    /// Seconds since the current state was entered.
    float StateTime() const { return _stateTime; }
    /// How far through its duration the current state is: up to 1 where it holds its end, wrapping
    /// where it loops, 0 for states without a duration.
    float NormalizedTime() const;
    bool HasState(std::string_view name) const { return FindState(name) != nullptr; }

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    /// Raised with the state's name each time a state is entered.
    Event<std::string>& StateEntered() { return _stateEntered; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    const AnimatorState* FindState(std::string_view name) const;
    const AnimatorTransition* ReadyTransition(const AnimatorState& state);
    void EnterDefault();
    void Enter(const AnimatorState& state);
    void FollowTimedExits();
    void UpdatePose(float dt);
    void ApplyPose(const Vector3& position, const Quaternion& rotation);
    void WarnOnce(const std::string& message);
    std::string Where() const;

    std::string _current;
    bool _entered = false;
    float _stateTime = 0.0f;
    uint64_t _entries = 0;
    std::map<std::string, bool, std::less<>> _bools;
    std::set<std::string, std::less<>> _triggers;
    Event<std::string> _stateEntered;
    std::set<std::string> _warned;

    // The pose offset now on the transform, and where the blend towards the current state began.
    Vector3 _appliedPosition{0.0f};
    Quaternion _appliedRotation = IdentityRotation();
    Vector3 _blendFromPosition{0.0f};
    Quaternion _blendFromRotation = IdentityRotation();
    float _blendTime = 0.0f;
};

} // namespace Engine
