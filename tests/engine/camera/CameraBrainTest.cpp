/*
 * Checks how a CameraBrain drives the Camera on its own object from whichever VirtualCamera was
 * activated last. The fixture makes one main camera with a brain, and the tests add virtual
 * cameras, run frames and compare position, rotation and field of view with the live one. A change
 * of the live camera starts a blend over blendTime, while the first camera found, a blend time
 * that is not positive and a re-enabled brain all cut. Since the brain works during the frame, a
 * change to a virtual camera shows only after the next Frame.
 */
#include "engine/camera/CameraBrain.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/math/Rotation.h"
#include "engine/time/Time.h"
#include "support/RuntimeFixture.h"
#include "support/VectorExpect.h"

using namespace Engine;
using namespace EngineTests;

namespace {

using EngineTests::ExpectNear;

// The curve the brain is expected to follow, for t from 0 to 1: Ease(0.25) is 0.15625, Ease(0.5)
// is 0.5 and Ease(0.75) is 0.84375. It does not clamp, so callers must stay in that range.
float Ease(float t) {
    return t * t * (3 - 2 * t);
}

} // namespace

class CameraBrains : public RuntimeTest {
protected:
    // The base set-up comes first, because the objects are created into the scene it provides.
    void SetUp() override {
        RuntimeTest::SetUp();
        SceneObject* object = SceneObject::Create("MainCamera");
        camera = object->AddComponent<Camera>();
        camera->isMain = true;
        brain = object->AddComponent<CameraBrain>();
        brain->blendTime = 0.5f;
    }
    // The object gets its active flag before the component is added, so a virtual camera made
    // inactive does not count as activated on the way.
    VirtualCamera* MakeVirtual(const std::string& name, const Vector3& position, const Vector3& euler,
                               float fov, bool active = true) {
        SceneObject* object = SceneObject::Create(name);
        object->SetActive(active);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetEulerAngles(euler);
        auto* virtualCamera = object->AddComponent<VirtualCamera>();
        virtualCamera->fieldOfView = fov;
        return virtualCamera;
    }
    Transform& CameraPose() { return camera->GetTransform(); }
    // Passes only when the camera is fully on the target and no blend is running, so calling it
    // one frame after a switch also proves a cut.
    void ExpectOn(const VirtualCamera& target) {
        // Exactly, not nearly: the blend must land on the target, not a hair short of it.
        EXPECT_EQ(CameraPose().Position(), target.GetTransform().Position());
        EXPECT_LT(Rotation::Angle(CameraPose().Rotation(), target.GetTransform().Rotation()), 1e-3f);
        EXPECT_EQ(camera->FieldOfView(), target.fieldOfView);
        EXPECT_FALSE(brain->IsBlending());
        EXPECT_EQ(brain->ActiveVirtualCamera(), &target);
    }

    // The scene object owns both components; these are plain pointers for the tests.
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraBrains, FirstVirtualCameraIsACutAndTheCameraFollowsItAfterwards) {
    CameraPose().SetPosition({100, 100, 100});
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    ExpectNear(CameraPose().Position(), {100, 100, 100}); // nothing to follow: it stays

    VirtualCamera* overview = MakeVirtual("Overview", {0, 10, -10}, {45, 0, 0}, 40);
    // The blend time is 0.5 s, yet one frame is enough: with no virtual camera before it there is
    // nothing to blend from.
    Frame();
    ExpectOn(*overview);

    // Moving the camera that is already live is not a switch, so the brain follows it without a
    // blend.
    overview->GetTransform().SetPosition({2, 8, -6});
    overview->GetTransform().SetEulerAngles({30, 20, 0});
    overview->fieldOfView = 55;
    Frame();
    ExpectOn(*overview);
}

TEST_F(CameraBrains, TheMostRecentlyActivatedVirtualCameraIsLive) {
    VirtualCamera* a = MakeVirtual("A", {0, 0, 0}, {0, 0, 0}, 60);
    VirtualCamera* b = MakeVirtual("B", {5, 0, 0}, {0, 0, 0}, 60);
    brain->blendTime = 0; // cuts, so each frame shows which one is live
    Frame();
    ExpectOn(*b);
    EXPECT_EQ(VirtualCamera::MostRecent(), b);

    a->SetEnabled(false);
    a->SetEnabled(true); // re-activation counts as the most recent
    Frame();
    ExpectOn(*a);
    // When the live one goes, the most recently activated of those still active takes over.
    a->GetSceneObject().SetActive(false);
    Frame();
    ExpectOn(*b);
    VirtualCamera* c = MakeVirtual("C", {9, 0, 0}, {0, 0, 0}, 60, false);
    Frame();
    ExpectOn(*b);
    c->GetSceneObject().SetActive(true);
    Frame();
    ExpectOn(*c);
    Object::Destroy(&c->GetSceneObject());
    Frame(); // destroyed at the end of this frame
    Frame();
    ExpectOn(*b);
}

TEST_F(CameraBrains, SwitchBlendsWithEaseInOutOverTheBlendTimeAndEndsExactly) {
    VirtualCamera* from = MakeVirtual("From", {0, 0, 0}, {0, 0, 0}, 40);
    Frame();
    ExpectOn(*from);
    VirtualCamera* to = MakeVirtual("To", {8, 4, 0}, {0, 90, 0}, 80);

    // Both 0.125 and 0.5 are exact in binary, so four steps add up to the blend time with no
    // rounding error and the fourth frame ends the blend.
    const double dt = 0.125; // four frames of the 0.5 s blend
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        Frame(dt);
        // On the first frame t is 0.15625, which puts the camera at (1.25, 0.625, 0), turned by
        // about 14 degrees, with a field of view of 46.25.
        float t = Ease(frame * 0.25f);
        ExpectNear(CameraPose().Position(), Vector3(8, 4, 0) * t);
        EXPECT_NEAR(Rotation::Angle(IdentityRotation(), CameraPose().Rotation()), 90.0f * t, 1e-2f);
        EXPECT_NEAR(camera->FieldOfView(), 40 + 40 * t, 1e-3f);
        EXPECT_TRUE(brain->IsBlending());
        // The new camera counts as the active one from the first frame of the blend, not from its
        // end.
        EXPECT_EQ(brain->ActiveVirtualCamera(), to);
    }
    ExpectNear(CameraPose().Position(), Vector3(8, 4, 0) * Ease(0.75f)); // not there yet
    Frame(dt);
    ExpectOn(*to);
    Frame(dt);
    ExpectOn(*to);
}

TEST_F(CameraBrains, SwitchInTheMiddleOfABlendCarriesOnFromWhereTheCameraIs) {
    MakeVirtual("A", {0, 0, 0}, {0, 0, 0}, 60);
    Frame();
    MakeVirtual("B", {10, 0, 0}, {0, 0, 0}, 60);
    Frame(0.25); // halfway: eased 0.5
    ExpectNear(CameraPose().Position(), {5, 0, 0});
    VirtualCamera* c = MakeVirtual("C", {5, 10, 0}, {0, 0, 0}, 60);
    // The new blend starts at (5, 0, 0), where the camera was, and gets the full 0.5 s again. A
    // quarter of it eases to 0.15625, so y is 1.5625; the 0.375 s below complete it.
    Frame(0.125);
    ExpectNear(CameraPose().Position(), Vector3(5, 0, 0) + Vector3(0, 10, 0) * Ease(0.25f));
    Frame(0.375);
    ExpectOn(*c);
}

TEST_F(CameraBrains, ZeroBlendTimeCutsAndBadBlendTimesCut) {
    MakeVirtual("A", {0, 0, 0}, {0, 0, 0}, 60);
    Frame();
    for (float blendTime : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(blendTime);
        brain->blendTime = blendTime;
        // Zero gets x = 3 and the other two get 7, as NaN compares unequal to 0.
        VirtualCamera* next = MakeVirtual("Next", {blendTime == 0 ? 3.0f : 7.0f, 1, 2}, {10, 20, 0}, 35);
        Frame();
        ExpectOn(*next);
    }
}

TEST_F(CameraBrains, BlendsRunInGameTimeUnlessTheyIgnoreTheTimeScale) {
    MakeVirtual("A", {0, 0, 0}, {0, 0, 0}, 60);
    Frame();
    VirtualCamera* b = MakeVirtual("B", {10, 0, 0}, {0, 0, 0}, 60);
    Time::SetTimeScale(0.0f);
    Frame(0.25);
    ExpectNear(CameraPose().Position(), {0, 0, 0}); // paused with the game
    brain->ignoreTimeScale = true;
    // The frame at time scale 0 added nothing to the blend, so these 0.25 s are its first half and
    // the camera stands at the eased midpoint.
    Frame(0.25);
    ExpectNear(CameraPose().Position(), {5, 0, 0});
    Frame(0.25);
    ExpectOn(*b);
}

TEST_F(CameraBrains, ReenablingTheBrainCutsAndBadSetupsWarnAtMostOnce) {
    MakeVirtual("A", {0, 0, 0}, {0, 0, 0}, 60);
    Frame();
    brain->SetEnabled(false);
    VirtualCamera* b = MakeVirtual("B", {10, 0, 0}, {0, 0, 0}, 60);
    Frame();
    ExpectNear(CameraPose().Position(), {0, 0, 0}); // a disabled brain leaves the camera alone
    // Enabling forgets what the brain followed before, so it cuts to B as if to a first camera
    // instead of blending from A.
    brain->SetEnabled(true);
    Frame();
    ExpectOn(*b);

    Log::ClearEntries();
    b->fieldOfView = 500; // clamped quietly, not warned about every frame
    Frame();
    Frame();
    EXPECT_EQ(camera->FieldOfView(), 179.0f);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
    // Back to a valid value, because ExpectOn at the end compares the field of view exactly with
    // the camera's.
    b->fieldOfView = 60;

    // A brain on an object without a Camera: two frames give a single warning, and the main
    // camera's brain keeps working.
    SceneObject::Create("Bare")->AddComponent<CameraBrain>();
    Frame();
    Frame();
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(Log::Contains("has no Camera"));
    ExpectOn(*b);
}
