/*
 * Runs an Animator as a small state machine, one frame at a time, and checks which state it is in,
 * how far that state has run and what it does to the object's transform. The fixture builds the
 * same three states for nearly every test and collects the announced state names in one list, so a
 * test can check the whole path and not just where it ended. Parameters and triggers are set
 * between frames and take effect in the next update, while Play acts at once. The last test fills
 * the states from JSON instead and then runs them the same way.
 */
#include "engine/animation/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/FieldCodec.h"
#include "engine/math/Rotation.h"
#include "engine/time/Time.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;
using ::testing::ElementsAre;

namespace {

// Leaves the trigger name empty, so the bool alone decides; value is what the parameter must read
// for the transition to be taken.
AnimatorTransition OnBool(std::string to, std::string parameter, bool value) {
    AnimatorTransition transition;
    transition.to = std::move(to);
    transition.parameter = std::move(parameter);
    transition.value = value;
    return transition;
}

// Leaves the parameter name empty, so only the trigger decides.
AnimatorTransition OnTrigger(std::string to, std::string trigger) {
    AnimatorTransition transition;
    transition.to = std::move(to);
    transition.trigger = std::move(trigger);
    return transition;
}

// With the defaults the state has no end of its own: a duration of 0 leaves it running until a
// transition or Play moves on.
AnimatorState MakeState(std::string name, std::vector<AnimatorTransition> transitions = {},
                        float duration = 0.0f, std::string next = {}) {
    AnimatorState state;
    state.name = std::move(name);
    state.transitions = std::move(transitions);
    state.duration = duration;
    state.next = std::move(next);
    return state;
}

/// Idle <-> Run on the bool "running"; Idle -> Jump on the trigger "jump"; Jump lasts 0.5 s, then Idle.
class AnimatorTests : public RuntimeTest {
protected:
    // The order of the states matters. Run stands first so that falling back to the first state
    // can be told from starting in the default Idle, and tests reach Idle as states[1] and Jump as
    // states[2]. The handler is subscribed before any frame runs, so the entry into the default
    // state is recorded too.
    Animator* MakeAnimator(const std::string& name = "Hero") {
        Animator* animator = SceneObject::Create(name)->AddComponent<Animator>();
        animator->states = {
            MakeState("Run", {OnBool("Idle", "running", false)}),
            MakeState("Idle", {OnBool("Run", "running", true), OnTrigger("Jump", "jump")}),
            MakeState("Jump", {}, 0.5f, "Idle"),
        };
        animator->defaultState = "Idle";
        animator->StateEntered().Subscribe(
            [this](std::string state) { entered.push_back(std::move(state)); });
        return animator;
    }
    // Names of the entered states, oldest first. All animators made by MakeAnimator in one test
    // append to this same list.
    std::vector<std::string> entered;
};

} // namespace

TEST_F(AnimatorTests, EntersItsDefaultStateAtStartAndPlaySwitchesAtOnce) {
    Animator* animator = MakeAnimator();
    // No state is entered before the first frame, so the name is still empty.
    EXPECT_EQ(animator->CurrentState(), "");
    Frame(0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.1f); // entered at the start, advanced by the update

    // No frame runs between here and the checks, so the switch and the reset of the state time
    // happen inside the call.
    animator->Play("Jump");
    EXPECT_EQ(animator->CurrentState(), "Jump");
    EXPECT_EQ(animator->StateTime(), 0.0f);
    animator->Play("Jump"); // again: from its start, and announced again
    EXPECT_THAT(entered, ElementsAre("Idle", "Jump", "Jump"));

    // Without a default the first state is the start; an unknown default warns and does the same.
    for (const char* fallback : {"", "Missing"}) {
        Animator* other = MakeAnimator("Other");
        // Set before the first frame, because that is when the starting state is chosen.
        other->defaultState = fallback;
        // An unset bool reads false, which is just what Run's transition to Idle asks for; without
        // this the animator would not stay in Run.
        other->SetBool("running", true); // so Run stays
        Frame();
        EXPECT_EQ(other->CurrentState(), "Run") << fallback;
    }
    EXPECT_TRUE(Log::Contains("no default state named 'Missing'"));
}

TEST_F(AnimatorTests, BoolParametersDriveTransitions) {
    Animator* animator = MakeAnimator();
    Frame();
    EXPECT_FALSE(animator->GetBool("running")); // unset reads false
    animator->SetBool("running", true);
    EXPECT_TRUE(animator->GetBool("running"));
    EXPECT_EQ(animator->CurrentState(), "Idle"); // transitions are taken in the update
    Frame();
    EXPECT_EQ(animator->CurrentState(), "Run");
    Frame();
    EXPECT_EQ(animator->CurrentState(), "Run"); // the bool still holds, but Run has no way on with it
    animator->SetBool("running", false);
    Frame();
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_THAT(entered, ElementsAre("Idle", "Run", "Idle"));
}

TEST_F(AnimatorTests, TriggersWaitUntilATransitionTakesThemOrTheyAreReset) {
    Animator* animator = MakeAnimator();
    // Set before the start, so that two frames are enough to pass through Idle and reach Run.
    animator->SetBool("running", true);
    Frame();
    Frame();
    ASSERT_EQ(animator->CurrentState(), "Run");

    animator->SetTrigger("jump"); // no transition out of Run uses it
    runtime->Run(3, 0.1);
    EXPECT_EQ(animator->CurrentState(), "Run");
    EXPECT_TRUE(animator->IsTriggerSet("jump"));

    animator->SetBool("running", false);
    Frame(); // back to Idle
    Frame(); // where the waiting trigger is taken, and consumed
    EXPECT_EQ(animator->CurrentState(), "Jump");
    EXPECT_FALSE(animator->IsTriggerSet("jump"));
    // Six frames make 0.6 s, one more than Jump needs.
    runtime->Run(6, 0.1); // Jump ends after 0.5 s
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // Idle is the state that listens for "jump", so a trigger still set would start Jump again
    // within these frames.
    runtime->Run(3, 0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle") << "a consumed trigger must not fire again";

    // Both calls come before the next update, so no transition gets to see the trigger.
    animator->SetTrigger("jump");
    animator->ResetTrigger("jump");
    runtime->Run(3, 0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // The full list also rules out a short extra visit that the checks of the current state would
    // miss, such as a second Jump.
    EXPECT_THAT(entered, ElementsAre("Idle", "Run", "Idle", "Jump", "Idle"));
}

TEST_F(AnimatorTests, TimedStatesEndAsTheySayAndReportNormalizedTime) {
    Animator* animator = MakeAnimator();
    // The three added states cover the ways a timed state can end: Spin starts over, Pose has
    // neither loop nor next and holds its end, and Wave hands over to Jump.
    AnimatorState looping = MakeState("Spin", {}, 0.4f);
    looping.loop = true;
    AnimatorState holding = MakeState("Pose", {}, 0.4f);
    AnimatorState chained = MakeState("Wave", {}, 0.3f, "Jump");
    // Appended at the end, so the indices of the fixture's own states stay as they are.
    animator->states.push_back(looping);
    animator->states.push_back(holding);
    animator->states.push_back(chained);
    // Gets the entry into the default state over with before the cases take control through Play.
    Frame();

    // The normalized time is the state time divided by the duration. Spin after 5 frames has run
    // 0.5 s, wraps at 0.4 s to 0.1 s and reports 0.1 / 0.4 = 0.25. Pose after 9 frames is held at
    // 1. Wave ends at 0.3 s, the other 0.2 s go to Jump, and 0.2 / 0.5 gives 0.4. Idle has no
    // duration and reports 0.
    struct Case {
        const char* state;
        int frames; // of 0.1 s
        const char* expectedState;
        float normalized;
    };
    const Case cases[] = {
        {"Jump", 2, "Jump", 0.4f},  {"Jump", 5, "Idle", 0.0f},  {"Spin", 3, "Spin", 0.75f},
        {"Spin", 5, "Spin", 0.25f}, {"Pose", 3, "Pose", 0.75f}, {"Pose", 9, "Pose", 1.0f},
        {"Idle", 3, "Idle", 0.0f},  {"Wave", 5, "Jump", 0.4f}, // the time past Wave's end carries on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " after " << c.frames << " frames");
        // Starts the state from zero even when the case before left it current. Otherwise the
        // second Spin case would add its 0.5 s to the earlier 0.3 s and end at 0.8 s, a normalized
        // time of 0 instead of 0.25.
        animator->Play(c.state);
        runtime->Run(c.frames, 0.1);
        EXPECT_EQ(animator->CurrentState(), c.expectedState);
        EXPECT_NEAR(animator->NormalizedTime(), c.normalized, 1e-4f);
    }

    animator->Play("Jump");
    // With the time scale at 0 the state time stands still: 2 s of frames pass, yet Jump with its
    // 0.5 s does not even begin to advance.
    Time::SetTimeScale(0.0f);
    runtime->Run(20, 0.1);
    EXPECT_EQ(animator->CurrentState(), "Jump");
    EXPECT_EQ(animator->NormalizedTime(), 0.0f);
}

TEST_F(AnimatorTests, AnUnknownStateWarnsNamingItAndTheObjectAndChangesNothing) {
    SceneObject* parent = SceneObject::Create("Rig");
    Animator* animator = MakeAnimator("Hero");
    // The warning names the object by its path from the root, so the parent shows up in it as
    // 'Rig/Hero'.
    animator->GetSceneObject().SetParent(parent);
    Frame();
    // Drops the entry into Idle, so that the list shows only what the failed Play adds.
    entered.clear();
    animator->Play("Fly");
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_TRUE(entered.empty());
    ASSERT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(Log::Contains("Animator on 'Rig/Hero': no state named 'Fly'"));

    // A transition to a missing state is skipped, with one warning however often it could fire.
    animator->states[1].transitions.insert(animator->states[1].transitions.begin(),
                                           OnBool("Swim", "wet", true));
    // The new transition belongs to Idle, the current state, and its condition now holds in each
    // of the five updates.
    animator->SetBool("wet", true);
    runtime->Run(5, 0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // One warning from Play above and one from the transition.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(Log::Contains("transition to 'Swim'"));
}

TEST_F(AnimatorTests, StateEntriesAreAnnouncedAndHandlersMayPlayOtherStates) {
    Animator* animator = MakeAnimator();
    animator->StateEntered().Subscribe([animator](const std::string& state) {
        if (state == "Run") animator->Play("Jump"); // re-entrant
    });
    Frame();
    animator->SetBool("running", true);
    Frame();
    EXPECT_EQ(animator->CurrentState(), "Jump");
    // Jump was played from inside the announcement of Run, and the update that entered Run adds no
    // time to it.
    EXPECT_EQ(animator->StateTime(), 0.0f);
    EXPECT_THAT(entered, ElementsAre("Idle", "Run", "Jump"));
}

TEST_F(AnimatorTests, PoseOffsetsBlendInKeepOtherMovesAndComeOffWhenDisabled) {
    Animator* animator = MakeAnimator();
    // The blend is linear: one frame of 0.1 s is half of it, so Jump's offsets of 1 unit and 90
    // degrees show as 0.5 and 45.
    animator->blendDuration = 0.2f;
    animator->states[2].position = {0.0f, 1.0f, 0.0f}; // Jump
    animator->states[2].rotation = {0.0f, 90.0f, 0.0f};
    // Long enough that Jump does not end by itself during this test.
    animator->states[2].duration = 10.0f;
    Transform& transform = animator->GetTransform();
    transform.SetLocalPosition({2.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(transform.LocalPosition(), Vector3(2.0f, 0.0f, 0.0f)); // no offsets, untouched

    animator->Play("Jump");
    Frame(0.1);
    EXPECT_NEAR(transform.LocalPosition().y, 0.5f, 1e-5f);
    EXPECT_NEAR(Rotation::Angle(transform.LocalRotation(), Rotation::Euler(0.0f, 45.0f, 0.0f)), 0.0f, 0.01f);
    Frame(0.1);
    transform.SetLocalPosition(transform.LocalPosition() +
                               Vector3(0.0f, 0.0f, 3.0f)); // someone else moves it
    Frame(0.1);
    // The start at x = 2, the full offset of y = 1 and the foreign move of z = 3 all add up: the
    // animator changes only its own share of the pose and does not write back a remembered
    // position.
    EXPECT_NEAR(glm::length(transform.LocalPosition() - Vector3(2.0f, 1.0f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(Rotation::Angle(transform.LocalRotation(), Rotation::Euler(0.0f, 90.0f, 0.0f)), 0.0f, 0.01f);

    animator->Play("Idle"); // blends back out
    Frame(0.1);
    EXPECT_NEAR(glm::length(transform.LocalPosition() - Vector3(2.0f, 0.5f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(Rotation::Angle(transform.LocalRotation(), Rotation::Euler(0.0f, 45.0f, 0.0f)), 0.0f, 0.01f);
    Frame(0.1);
    EXPECT_NEAR(glm::length(transform.LocalPosition() - Vector3(2.0f, 0.0f, 3.0f)), 0.0f, 1e-5f);

    animator->Play("Jump");
    // 0.3 s, longer than the blend, so the offset is fully in before the animator is disabled.
    runtime->Run(3, 0.1);
    ASSERT_NEAR(transform.LocalPosition().y, 1.0f, 1e-5f);
    // The offsets come off within this call, with no frame and no blending out.
    animator->SetEnabled(false);
    EXPECT_NEAR(glm::length(transform.LocalPosition() - Vector3(2.0f, 0.0f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(Rotation::Angle(transform.LocalRotation(), IdentityRotation()), 0.0f, 0.01f);
    runtime->Run(3, 0.1);
    EXPECT_NEAR(transform.LocalPosition().y, 0.0f, 1e-5f); // a disabled animator leaves the pose alone
}

TEST_F(AnimatorTests, StatesAndTransitionsAreReadFromContent) {
    const TypeInfo* type = TypeRegistry::Find(typeid(Animator));
    ASSERT_NE(type, nullptr);
    Json content = Json::parse(R"({
        "defaultState": "Closed",
        "blendDuration": 0.3,
        "states": [
            {"name": "Closed", "transitions": [{"to": "Open", "trigger": "open"}]},
            {"name": "Open", "duration": 0.25, "next": "Closed", "position": [0, 2, 0], "rotation": [0, 0, 30],
             "transitions": [{"to": "Closed", "parameter": "locked", "value": true}]}
        ]
    })");
    // The object is built and filled outside any scene. The animator pointer stays usable after
    // the object is moved into the scene below, since only the ownership changes hands.
    auto object = std::make_unique<SceneObject>("Door");
    Animator* animator = object->AddComponent<Animator>();
    std::vector<std::string> errors;
    ReadContext context;
    context.errors = &errors;
    ReadRecord(*type, static_cast<Object*>(animator), content, context); // unknown fields are errors too
    // front() must not be called on an empty vector, and the message is only wanted when there is
    // an error.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(animator->defaultState, "Closed");
    EXPECT_FLOAT_EQ(animator->blendDuration, 0.3f);
    ASSERT_EQ(animator->states.size(), 2u);
    const AnimatorState& open = animator->states[1];
    EXPECT_EQ(open.next, "Closed");
    EXPECT_FLOAT_EQ(open.duration, 0.25f);
    EXPECT_EQ(open.position, Vector3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(open.rotation, Vector3(0.0f, 0.0f, 30.0f));
    ASSERT_EQ(open.transitions.size(), 1u);
    EXPECT_EQ(open.transitions[0].parameter, "locked");
    EXPECT_TRUE(open.transitions[0].value);
    EXPECT_EQ(animator->states[0].transitions[0].trigger, "open");

    GetScene().Add(std::move(object));
    Frame();
    animator->SetTrigger("open");
    Frame(0.1);
    EXPECT_EQ(animator->CurrentState(), "Open");
    // Open ends after 0.25 s and goes on to its next state. Its transition plays no part, because
    // "locked" was never set and reads false.
    runtime->Run(3, 0.1);
    EXPECT_EQ(animator->CurrentState(), "Closed");
}
