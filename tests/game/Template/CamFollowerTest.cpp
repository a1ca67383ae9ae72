/*
 * Checks where CamFollower puts a camera in its different modes, by running real frames and
 * comparing the pose with values worked out by hand. The fixture supplies one target; a test makes
 * its cameras, sets their fields and then steps the runtime. A step lasts 0.02 s, so a damping or
 * speed of 25 per second covers half the remaining way. Tests about losing or winning also need a
 * LevelManager, made before the first frame so that the cameras can subscribe to it when they
 * start.
 */
#include "Template/CamFollower.h"
#include "Template/LevelManager.h"
#include "support/GameFixture.h"
#include "support/VectorExpect.h"

#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"

using namespace Engine;

namespace {

using EngineTests::ExpectNear;

// The same heading can read as just under 360 or as 0, so comparisons near that seam go through
// Mathf::DeltaAngle.
float Yaw(const Transform& transform) {
    return transform.EulerAngles().y;
}

class FollowCamera : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The instances are static and would otherwise carry over from one test to the next;
        // TearDown clears them again for tests outside this fixture.
        CamFollower::Instance = nullptr;
        LevelManager::Instance = nullptr;
        target = &SceneObject::Create("Target")->GetTransform();
    }
    void TearDown() override {
        CamFollower::Instance = nullptr;
        LevelManager::Instance = nullptr;
        GameTest::TearDown();
    }
    /// A camera at position with yaw, following the target in mode.
    CamFollower& MakeCamera(::TypeCam mode, Vector3 position = Vector3(0.0f), float yaw = 0.0f) {
        // Builds the camera completely before any frame runs, so its first step already sees the
        // pose, mode and target given here.
        SceneObject* object = SceneObject::Create("Camera");
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
        CamFollower* follower = object->AddComponent<CamFollower>();
        follower->SetTypeCam(mode);
        follower->Target = target;
        return *follower;
    }
    // Call it before the first Frame: cameras subscribe when they start, and a manager made later
    // would miss that moment.
    LevelManager& MakeManager() {
        LevelManager* manager = SceneObject::Create("LevelManager")->AddComponent<LevelManager>();
        manager->_timeWaitLose = 100.0f; // the loss's late step (which stops time) stays away
        manager->LevelStart();
        return *manager;
    }
    Transform* target = nullptr;
};

} // namespace

TEST_F(FollowCamera, FollowerSitsBehindAndAboveTheTargetLookingAtIt) {
    // The camera starts at the height it aims for, 2 above the target, so the first frame shows
    // the distance and the look direction without any smoothing of the height.
    CamFollower& camera = MakeCamera(::TypeCam::Follower, {0.0f, 2.0f, 0.0f});
    Frame();
    const Transform& pose = camera.GetTransform();
    ExpectNear(pose.Position(), {0.0f, 2.0f, -2.0f});
    ExpectNear(pose.Forward(), glm::normalize(Vector3(0.0f, -2.0f, 2.0f)));

    // The height is smoothed: half the way per step at a damping of 25 per second.
    camera._heightDamping = 25.0f;
    // The goal rises to 4 + 2 = 6 while the camera is still at 2.
    target->SetPosition({0.0f, 4.0f, 0.0f});
    Frame();
    EXPECT_NEAR(pose.Position().y, 4.0f, 1e-4f); // 2 + (6 - 2) * 0.5
}

TEST_F(FollowCamera, FollowerTurnsTheShortestWayTowardTheTargetsYaw) {
    struct Case {
        float from, to, fraction;
        std::vector<float> yaws; // after each step
    };
    // The first row turns by 20 degrees in all: 350 + 10 gives 0, then 5 and 2.5 more give 5 and
    // 7.5. In the last row both ways are 180 long, and a quarter of the positive one leads from 90
    // to 135.
    const Case cases[] = {
        {350.0f, 10.0f, 0.5f, {0.0f, 5.0f, 7.5f}}, // through 0, not through 180
        {10.0f, 350.0f, 0.5f, {0.0f, 355.0f}},
        {0.0f, 120.0f, 1.0f, {120.0f}},   // a fraction of 1 takes the yaw at once
        {0.0f, 120.0f, 3.0f, {120.0f}},   // and more is clamped to 1
        {90.0f, 270.0f, 0.25f, {135.0f}}, // half a turn goes the positive way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " at " << c.fraction);
        target->SetEulerAngles({0.0f, c.to, 0.0f});
        CamFollower& camera = MakeCamera(::TypeCam::Follower, {0.0f, 2.0f, 0.0f}, c.from);
        // Turns the wanted fraction per step into a damping per second: 0.5 becomes 25, and 3
        // becomes 150, which the follower has to clamp.
        camera._rotationDamping = c.fraction / 0.02f;
        for (float expected : c.yaws) {
            Frame();
            EXPECT_NEAR(Mathf::DeltaAngle(Yaw(camera.GetTransform()), expected), 0.0f, 1e-2f);
        }
        // Retires this camera so that only the next case's camera follows the target.
        camera.GetSceneObject().SetActive(false);
    }
}

TEST_F(FollowCamera, VectorApproachesItsOffsetWithTheClampedFraction) {
    target->SetPosition({5.0f, 1.0f, 3.0f});
    CamFollower& still = MakeCamera(::TypeCam::Vector, {1.0f, 1.0f, 1.0f});
    runtime->Run(10, 0.02);
    ExpectNear(still.GetTransform().Position(), {1.0f, 1.0f, 1.0f}); // _speedVector 0: it never moves
    // The goal is worked out even when the camera stands still: the target's position plus an
    // offset of (0, 10, -10).
    EXPECT_EQ(still._temp, Vector3(5.0f, 11.0f, -7.0f));
    still.GetSceneObject().SetActive(false);

    CamFollower& jumper = MakeCamera(::TypeCam::Vector, {1.0f, 1.0f, 1.0f});
    jumper._speedVector = 100.0f; // 2 per step, clamped to 1
    Frame();
    // Without the clamp a fraction of 2 would carry the camera as far beyond the goal as it
    // started before it.
    ExpectNear(jumper.GetTransform().Position(), {5.0f, 11.0f, -7.0f});
    jumper.GetSceneObject().SetActive(false);

    CamFollower& absolute = MakeCamera(::TypeCam::Vector, {0.0f, 0.0f, 0.0f});
    absolute._speedVector = 25.0f; // half the way per step
    // The goal's x is now _vectorX itself, 2, instead of the target's 5. Half the way from the
    // origin to (2, 11, -7) is (1, 5.5, -3.5).
    absolute._vectorXFrom0 = true;
    absolute._vectorX = 2.0f;
    absolute._lookAtTarget = true;
    Frame();
    const Vector3 position = absolute.GetTransform().Position();
    ExpectNear(position, {1.0f, 5.5f, -3.5f});
    // The look direction is measured from the position after the move, so turning has to come
    // after moving.
    ExpectNear(absolute.GetTransform().Forward(), glm::normalize(target->Position() - position));
}

TEST_F(FollowCamera, MovePointStepsAtItsSpeedAndNeverOvershoots) {
    target->SetPosition({1.0f, 0.0f, 0.0f});
    target->SetEulerAngles({0.0f, 90.0f, 0.0f});
    CamFollower& camera = MakeCamera(::TypeCam::MovePoint);
    camera._speedMovePoint = 2.0f;
    camera._speedRotatePoint = 90.0f;
    // One step moves 2 * 0.02 = 0.04 and turns 90 * 0.02 = 1.8 degrees.
    Frame();
    EXPECT_NEAR(camera.GetTransform().Position().x, 0.04f, 1e-5f);
    EXPECT_NEAR(Yaw(camera.GetTransform()), 1.8f, 1e-3f);
    float previous = 0.04f;
    // The move needs 25 steps and the turn 50, so 60 steps cover both arrivals and some steps at
    // rest, where an overshoot or a jitter would show.
    for (int step = 2; step <= 60; ++step) {
        Frame();
        const float x = camera.GetTransform().Position().x;
        EXPECT_LE(x, 1.0f) << "step " << step;
        EXPECT_GE(x, previous);
        previous = x;
    }
    // A tolerance of zero: the last step has to land on the target exactly, not just close to it.
    ExpectNear(camera.GetTransform().Position(), {1.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_NEAR(Rotation::Angle(camera.GetTransform().Rotation(), target->Rotation()), 0.0f, 1e-3f);
}

TEST_F(FollowCamera, ALossDropsTheTargetOnlyWhenAskedTo) {
    LevelManager& manager = MakeManager();
    CamFollower& keeps = MakeCamera(::TypeCam::MovePoint);
    keeps._speedMovePoint = 1.0f;
    CamFollower& drops = MakeCamera(::TypeCam::MovePoint);
    drops._speedMovePoint = 1.0f;
    drops._dropTarget = true;
    target->SetPosition({0.0f, 0.0f, 10.0f});
    Frame(); // starts subscribe, then one step
    manager.LevelLost();
    // Five more steps at 0.02 take the first camera from 0.02 to 0.12; the one that lost its
    // target stays at 0.02.
    runtime->Run(5, 0.02);

    EXPECT_TRUE(keeps.Target);
    EXPECT_NEAR(keeps.GetTransform().Position().z, 0.12f, 1e-4f);
    EXPECT_FALSE(drops.Target);
    EXPECT_NEAR(drops.GetTransform().Position().z, 0.02f, 1e-4f);

    drops.Target = target; // a script can take it up again, and SetStop drops it the same way
    Frame();
    EXPECT_NEAR(drops.GetTransform().Position().z, 0.04f, 1e-4f);
    // SetStop obeys _dropTarget just as the loss does, so the second camera keeps its target.
    drops.SetStop();
    keeps.SetStop();
    EXPECT_FALSE(drops.Target);
    EXPECT_TRUE(keeps.Target);
}

TEST_F(FollowCamera, AWinPlaysTheParticleEffectAndFollowingGoesOn) {
    LevelManager& manager = MakeManager();
    CamFollower& camera = MakeCamera(::TypeCam::MovePoint);
    camera._speedMovePoint = 1.0f;
    auto* particle =
        SceneObject::Create("Confetti", &camera.GetSceneObject())->AddComponent<ParticleSystem>();
    // With playing on awake switched off, only the win can explain that the effect plays.
    particle->playOnAwake = false;
    camera._particleWin = particle;
    target->SetPosition({0.0f, 0.0f, 10.0f});
    Frame();
    manager.LevelWin();
    EXPECT_TRUE(particle->IsPlaying());
    Frame();
    EXPECT_NEAR(camera.GetTransform().Position().z, 0.04f, 1e-4f);
    EXPECT_TRUE(camera.Target);
}

TEST_F(FollowCamera, WithoutTargetOrModeItStaysAndAnUnknownModeIsReportedEveryStep) {
    CamFollower& camera = MakeCamera(::TypeCam::NotWork, {1.0f, 2.0f, 3.0f});
    runtime->Run(3, 0.02);
    ExpectNear(camera.GetTransform().Position(), {1.0f, 2.0f, 3.0f});

    // A value outside the named modes, as a damaged scene could hold. Three frames then give three
    // errors, one per step.
    camera._typeCam = static_cast<::TypeCam>(7);
    runtime->Run(3, 0.02);
    EXPECT_EQ(Log::Count(LogLevel::Error), 3u);
    EXPECT_TRUE(Log::Contains("TypeCam 7"));
    ExpectNear(camera.GetTransform().Position(), {1.0f, 2.0f, 3.0f});

    // The target reference turns empty once the object is gone, and a camera without a target
    // returns before it looks at its mode.
    Object::Destroy(&target->GetSceneObject());
    Frame();
    Frame();
    EXPECT_EQ(Log::Count(LogLevel::Error), 4u); // the step of the destroying frame, then nothing
    // This test makes no manager. The message about that is not logged as an error, or the counts
    // above would be higher.
    EXPECT_TRUE(Log::Contains("There is no LevelManager"));
}

// No frame runs here, so the instance must be set while the component is being added, and a later
// camera replaces an earlier one without complaint.
TEST_F(FollowCamera, TheInstanceIsTheOneCreatedLast) {
    CamFollower& first = MakeCamera(::TypeCam::NotWork);
    EXPECT_EQ(CamFollower::Instance.Get(), &first);
    CamFollower& second = MakeCamera(::TypeCam::NotWork);
    EXPECT_EQ(CamFollower::Instance.Get(), &second);
}
