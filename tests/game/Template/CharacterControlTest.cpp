/*
 * Checks how CharacterControl turns stick input into walking, turning, the run animation and a
 * lost level. The fixture starts a level, Make builds characters, and Stick sets the two input
 * axes that the next Frame reads. Frames last 0.02 s, so the default speed of 5 walks 0.1 per step
 * and the default rotation speed of 50 completes a turn within one. Effects outside the character
 * are read from the log, the analytics events and the haptic pulses.
 */
#include "Template/CharacterControl.h"
#include "Template/LevelManager.h"
#include "support/GameFixture.h"

#include "engine/math/Rotation.h"
#include "engine/ui/InputAxes.h"

using namespace Engine;

namespace {

class Character : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        CharacterControl::Instance = nullptr;
        LevelManager::Instance = nullptr;
        // Starting the level here already records one analytics event, which the test of the fall
        // has to count.
        manager = SceneObject::Create("LevelManager")->AddComponent<LevelManager>();
        // Keeps the delayed part of a loss far beyond the few frames a test runs.
        manager->_timeWaitLose = 100.0f;
        manager->LevelStart();
    }
    void TearDown() override {
        CharacterControl::Instance = nullptr;
        LevelManager::Instance = nullptr;
        GameTest::TearDown();
    }
    CharacterControl& Make(const std::string& name, float speed = 5.0f, float rotationSpeed = 50.0f,
                           bool withBody = true) {
        SceneObject* object = SceneObject::Create(name);
        // The body and animator go on first, so they are present whenever the control looks for
        // them. Without them, the missing-component warnings can be provoked.
        if (withBody) {
            object->AddComponent<Rigidbody>();
            object->AddComponent<Animator>();
        }
        auto* control = object->AddComponent<CharacterControl>();
        control->_playerSpeed = speed;
        control->_rotationSpeed = rotationSpeed;
        return *control;
    }
    static void Stick(float h, float v) {
        // The axes keep their values until they are set again, so one call serves several frames.
        InputAxes::Set("Horizontal", h);
        InputAxes::Set("Vertical", v);
    }
    // The angle in degrees between two whole rotations, which avoids the jump between 0 and 360
    // that yaw values have. The direction must not be zero.
    static float FacingError(const CharacterControl& control, Vector3 direction) {
        return Rotation::Angle(control.GetTransform().LocalRotation(), Rotation::LookRotation(direction));
    }
    LevelManager* manager = nullptr;
};

} // namespace

TEST_F(Character, WalksInWorldAxesAtSpeedTimesDeflection) {
    struct Case {
        float h, v;
        Vector3 moved, facing;
    };
    // The second row walks at half speed, 5 * 0.5 * 0.02 = 0.05, yet faces fully backwards:
    // deflection scales the walk, not the facing. The third has length 1, so its step of 0.1
    // splits into -0.06 and 0.08.
    const Case cases[] = {
        {1.0f, 0.0f, {0.1f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {0.0f, -0.5f, {0.0f, 0.0f, -0.05f}, {0.0f, 0.0f, -1.0f}},
        {-0.6f, 0.8f, {-0.06f, 0.0f, 0.08f}, {-0.6f, 0.0f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stick " << c.h << ", " << c.v);
        CharacterControl& control = Make("Hero");
        control.GetTransform().SetPosition({1.0f, 0.0f, 1.0f});
        control.GetTransform().SetEulerAngles({0.0f, 30.0f, 0.0f}); // its own turn does not bend the walk
        Stick(c.h, c.v);
        Frame(); // start, then one physics step of 0.02 s
        const Vector3 moved = control.GetTransform().Position() - Vector3(1.0f, 0.0f, 1.0f);
        EXPECT_NEAR(moved.x, c.moved.x, 1e-5f);
        EXPECT_NEAR(moved.y, 0.0f, 1e-6f);
        EXPECT_NEAR(moved.z, c.moved.z, 1e-5f);
        EXPECT_NEAR(FacingError(control, c.facing), 0.0f, 0.05f); // 50 per second turns fully in a step
        EXPECT_TRUE(control._anim->GetBool("IsRun"));
        // The object has to be gone before the next case makes its own, or that one would be
        // reported as a double. The Frame after this completes the removal.
        Object::Destroy(&control.GetSceneObject());
        Frame();
    }
}

TEST_F(Character, TurnsByTheClampedFractionOfTheRemainingTurn) {
    // Facing +X means a yaw of 90, so the steps give 45 and then 45 + 22.5 = 67.5. The walking
    // speed of 0 shows that turning does not depend on moving.
    CharacterControl& control = Make("Hero", 0.0f, 25.0f); // half the remaining turn per step
    Stick(1.0f, 0.0f);
    Frame();
    EXPECT_NEAR(control.GetTransform().LocalEulerAngles().y, 45.0f, 0.05f);
    Frame();
    EXPECT_NEAR(control.GetTransform().LocalEulerAngles().y, 67.5f, 0.05f);
}

TEST_F(Character, AReleasedStickStopsTheRunAndKeepsTheLastDirection) {
    // A rotation speed of 10 turns only a fifth of the way per step, about 18 of 90 degrees. The
    // turn is therefore unfinished at the release, and any further turning would show below.
    CharacterControl& control = Make("Hero", 5.0f, 10.0f);
    Stick(1.0f, 0.0f);
    Frame();
    const Vector3 position = control.GetTransform().Position();
    const Quaternion rotation = control.GetTransform().LocalRotation();
    Stick(0.0f, 0.0f);
    runtime->Run(5, 0.02);
    EXPECT_EQ(control.GetTransform().Position(), position);
    EXPECT_EQ(control.GetTransform().LocalRotation(), rotation);
    EXPECT_FALSE(control._anim->GetBool("IsRun"));
    // The last direction stays stored although it no longer moves or turns the character.
    EXPECT_EQ(control._temp, Vector3(1.0f, 0.0f, 0.0f));
}

TEST_F(Character, FallingBelowMinusTwoLosesTheLevelOnce) {
    CharacterControl& control = Make("Hero");
    // Just above the limit of -2, with the next position just below it, so the two frames bracket
    // the threshold.
    control.GetTransform().SetPosition({0.0f, -1.99f, 0.0f});
    Stick(1.0f, 0.0f);
    Frame();
    EXPECT_FALSE(control._isDead);
    EXPECT_EQ(Analytics::Events().size(), 1u); // the start only

    control.GetTransform().SetPosition({0.0f, -2.01f, 0.0f});
    Frame();
    EXPECT_TRUE(control._isDead);
    const Vector3 where = control.GetTransform().Position();
    // The stick is still pushed, so a living character would walk a whole unit in these ten steps.
    // They also show that lying below the limit does not report the loss again.
    runtime->Run(10, 0.02);
    EXPECT_EQ(control.GetTransform().Position(), where); // dead characters do not walk
    ASSERT_EQ(Analytics::Events().size(), 2u);
    EXPECT_EQ(Analytics::Events()[1].status, ProgressionStatus::Fail);
    EXPECT_EQ(Haptics::Pulses().back(), HapticPulse::Failure);
}

TEST_F(Character, ASecondCharacterIsReportedAndBothWalk) {
    CharacterControl& first = Make("Hero");
    CharacterControl& second = Make("Twin");
    // Expected before any frame has run, so the report comes while the second component is being
    // added. The first character stays the instance.
    EXPECT_TRUE(Log::Contains("Double script CharacterControl on Hero & Twin"));
    EXPECT_EQ(CharacterControl::Instance.Get(), &first);
    Stick(1.0f, 0.0f);
    Frame();
    EXPECT_GT(first.GetTransform().Position().x, 0.0f);
    EXPECT_GT(second.GetTransform().Position().x, 0.0f);

    // Once the first is gone the instance counts as empty. The twin does not move up; the next
    // character created takes the place, and without a second error.
    Object::Destroy(&first.GetSceneObject());
    Frame();
    CharacterControl& third = Make("Heir");
    EXPECT_EQ(CharacterControl::Instance.Get(), &third);
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(Character, WithoutBodyOrAnimatorItWarnsAndStillWalks) {
    CharacterControl& control = Make("Ghost", 5.0f, 50.0f, false);
    Stick(0.0f, 1.0f);
    Frame();
    EXPECT_TRUE(Log::Contains("CharacterControl: There is no Rigidbody on 'Ghost'"));
    EXPECT_TRUE(Log::Contains("CharacterControl: There is no Animator on 'Ghost'"));
    // The full step of 0.1 shows that the walk moves the transform without needing a body.
    EXPECT_NEAR(control.GetTransform().Position().z, 0.1f, 1e-5f);
}

TEST_F(Character, AFallWithoutLevelManagerIsAnErrorNotACrash) {
    // Removes the manager made in SetUp; the frame lets the destruction finish before the
    // character exists.
    Object::Destroy(&manager->GetSceneObject());
    Frame();
    CharacterControl& control = Make("Hero");
    control.GetTransform().SetPosition({0.0f, -5.0f, 0.0f});
    Frame();
    // The character is marked dead even though nobody can receive the loss.
    EXPECT_TRUE(control._isDead);
    EXPECT_TRUE(Log::Contains("there is no LevelManager to lose the level"));
}
