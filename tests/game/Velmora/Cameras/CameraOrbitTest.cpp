/*
 * Checks how the stage cameras orbit the chair, by the spray can's push (RotateAroundTarget on the
 * machine) and by the shop's drag (Rotate on the shopping state). Both have two paths: without a
 * drag on their own area the whole angle is applied at once, and during one it goes into a pending
 * yaw, of which each call applies a share set by the length of the latest frame. The two pending
 * yaws, DeltaY and ShoppingDeltaY, are separate, but both orbits turn whichever camera is active.
 * Tests therefore start the drag first, then run a frame of known length, then push.
 */
#include "Velmora/Systems/CameraPaintingState.h"
#include "Velmora/Systems/CameraShoppingState.h"
#include "game/Velmora/Cameras/CameraFixture.h"

#include <cmath>
#include <memory>

using namespace Engine;
using namespace Velmora::Systems;
using CameraTests::Camera;

namespace {

// The chair stands away from the origin, so a turn about the world's origin instead of the chair
// would fail the position checks.
const Vector3 ChairAt{2.0f, 0.0f, 3.0f};
constexpr float Height = 3.0f;
constexpr float Distance = 5.0f;
// The pitch is only carried along by the orbit and need not aim exactly at the chair: 3 up over 5
// away would be about 31 degrees.
constexpr float Pitch = 30.0f;

// The machine is null until Build, or the test itself, creates it, so Active and Shopping may only
// be called after that.
class CameraOrbitTest : public CameraTests::CameraTest {
protected:
    // The base goes first: it prepares the game and sets the static McThis pointers of both area
    // types to null, which must not happen after the areas exist.
    void SetUp() override {
        CameraTest::SetUp();
        MakeDragAreas();
    }

    /// Tuning, a provided chair, the four stage cameras on the orbit and a machine on painting.
    void Build(float sensitivity, float damping = 3.0f, float startYaw = 0.0f) {
        // Writing the tuning also clears the assets read so far, so a test that calls Build
        // repeatedly gets the new sensitivity each time.
        WriteTuning(sensitivity, damping);
        // A failed assertion here leaves only Build, not the test that called it; the machine is
        // then not replaced.
        ASSERT_TRUE(ProvideChair(ChairAt));
        // All four cameras get the same pose, so a change of stage changes the active camera but
        // not the yaw or position a test starts from.
        auto cameras = MakeStageCameras();
        for (auto* camera : cameras)
            PlaceOnOrbit(camera->GetTransform(), startYaw);
        machine = std::make_unique<CameraStateMachine>(cameras, nullptr, nullptr);
        machine->SetState(std::make_unique<CameraPaintingState>(*machine));
    }
    /// Height and distance from the chair, pitched down towards it, at that yaw.
    static void PlaceOnOrbit(Transform& camera, float yaw) {
        // Yaw 0 looks along +z, so the camera stands 5 behind the chair and 3 above it, at (2, 3,
        // -2). Distance is measured on the ground plane, without the height.
        Vector3 direction(std::sin(yaw * Mathf::Deg2Rad), 0.0f, std::cos(yaw * Mathf::Deg2Rad));
        camera.SetPosition(ChairAt - direction * Distance + Vector3(0.0f, Height, 0.0f));
        camera.SetEulerAngles({Pitch, yaw, 0.0f});
    }
    Transform& Active() { return *machine->ActiveVirtualCamera(); }
    // The machine owns the state; the reference stays usable after a later SetState, until the
    // machine is destroyed.
    CameraShoppingState& Shopping() {
        machine->SetState(std::make_unique<CameraShoppingState>(*machine));
        return static_cast<CameraShoppingState&>(*machine->CurrentState());
    }
    /// Checks that camera turned by degrees about the chair's vertical from where it was.
    static void ExpectTurnedBy(const Transform& camera, Vector3 fromPosition, float fromYaw, float degrees) {
        // The difference is taken the short way round, so 350 to 0 counts as +10 and not as -350.
        EXPECT_NEAR(Turned(fromYaw, Yaw(camera)), degrees, 1e-3f);
        Vector3 expected = ChairAt + Rotation::AngleAxis(degrees, Vectors::Up) * (fromPosition - ChairAt);
        EXPECT_NEAR(glm::length(camera.Position() - expected), 0.0f, 1e-4f);
        EXPECT_NEAR(camera.EulerAngles().x, Pitch, 1e-3f);
    }

    std::unique_ptr<CameraStateMachine> machine;
};

TEST_F(CameraOrbitTest, WithoutADragBothOrbitsTurnAtOnceBySensitivityTimesOffset) {
    struct Case {
        bool shopping;
        float sensitivity, offset, startYaw, expectedYaw;
    };
    // The new yaw is startYaw - sensitivity * offset, brought into 0 to 360: 350 - 2.5 * -4 = 360
    // reads as 0, and 5 - 1 * 15 = -10 reads as 350.
    const Case cases[] = {
        {false, 1.0f, 10.0f, 40.0f, 30.0f}, {false, 2.5f, -4.0f, 350.0f, 0.0f}, // onto 360, read as 0
        {false, 1.0f, 15.0f, 5.0f, 350.0f}, {false, 0.5f, 0.0f, 100.0f, 100.0f},
        {true, 1.0f, 10.0f, 40.0f, 30.0f},  {true, 3.0f, -20.0f, 300.0f, 0.0f},
        {true, 2.0f, 4.0f, 3.0f, 355.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shopping ? "Rotate " : "RotateAroundTarget ") << c.offset
                                        << " from " << c.startYaw);
        Build(c.sensitivity, 3.0f, c.startYaw);
        // Neither this frame's 0.1 seconds nor the damping of 3 may scale the turn, as no area is
        // being dragged.
        Frame(0.1);
        CameraState* state = c.shopping ? &Shopping() : machine->CurrentState();
        Vector3 from = Active().Position();

        if (c.shopping)
            static_cast<CameraShoppingState*>(state)->Rotate(c.offset);
        else
            machine->RotateAroundTarget(c.offset);

        ExpectTurnedBy(Active(), from, c.startYaw, Turned(c.startYaw, c.expectedYaw));
        // A turn made at once leaves nothing pending that could move the camera later.
        EXPECT_EQ(state->DeltaY(), 0.0f);
        if (c.shopping) { EXPECT_EQ(static_cast<CameraShoppingState*>(state)->ShoppingDeltaY(), 0.0f); }
    }
}

TEST_F(CameraOrbitTest, SprayCanPushesWhileDraggingBuildUpAPendingYawThatAChangeOfSideClears) {
    Build(2.0f); // the raw push goes into the pending yaw: the sensitivity plays no part
    // StartDrag runs frames of its own, so the frame of 0.2 has to come after it to be the one the
    // calls measure by.
    StartDrag(GeneralPointer);
    Frame(0.2); // each call takes min(1, 0.5 * 0.2) = a tenth of what is pending
    struct Step {
        float offset, turn, pending, side;
    };
    // A call first clears the pending yaw on a change of side, then turns by a tenth of it, then
    // takes off that step and the offset. Second row: the step is -1 and -10 + 1 - 10 = -19 stays
    // pending.
    const Step steps[] = {
        {10.0f, 0.0f, -10.0f, 1.0f},  // nothing pending yet: no turn
        {10.0f, -1.0f, -19.0f, 1.0f}, // a positive push turns towards lower yaw
        {0.0f, -1.9f, -17.1f, 1.0f},  // zero counts as the positive side: nothing is cleared
        {-10.0f, 0.0f, 10.0f, -1.0f}, // change of side: cleared before the step
        {-10.0f, 1.0f, 19.0f, -1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, // back to the positive side
    };
    CameraState& state = *machine->CurrentState();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.offset);
        float yaw = Yaw(Active());
        Vector3 from = Active().Position();
        machine->RotateAroundTarget(s.offset);
        ExpectTurnedBy(Active(), from, yaw, s.turn);
        EXPECT_NEAR(state.DeltaY(), s.pending, 1e-4f);
        EXPECT_EQ(state.PreviousSideSign(), s.side);
    }
}

TEST_F(CameraOrbitTest, ShopDragsWhileDraggingBuildUpAPendingYawWithoutSideResets) {
    Build(2.0f);
    // With handlers, the drag below would itself feed the pending yaw, and the table would no
    // longer start from 0.
    auto state = std::make_unique<CameraShoppingState>(*machine); // not begun: no handlers
    // The state is not set on the machine, so its camera has to be made active by hand.
    machine->SwitchVirtualCameraTo(Camera::Shopping);
    StartDrag(CameraPointer);
    Frame(0.2);
    struct Step {
        float offset, turn, pending;
    };
    // s = 2 * offset; step = a tenth of the pending yaw; pending = s + pending - step.
    const Step steps[] = {{10.0f, 0.0f, 20.0f}, {10.0f, 2.0f, 38.0f}, {-5.0f, 3.8f, 24.2f}};
    // In the third step s is -10 and the step 3.8, so -10 + 38 - 3.8 = 24.2 stays pending: a push
    // the other way reduces it but clears nothing. While dragging, a positive offset raises the
    // yaw; without a drag it lowers it.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.offset);
        float yaw = Yaw(Active());
        Vector3 from = Active().Position();
        state->Rotate(s.offset);
        ExpectTurnedBy(Active(), from, yaw, s.turn);
        EXPECT_NEAR(state->ShoppingDeltaY(), s.pending, 1e-4f);
        EXPECT_EQ(state->PreviousSideSign(), 1.0f);
    }
}

TEST_F(CameraOrbitTest, AFrameOfTwoSecondsOrMoreAppliesTheWholePendingYaw) {
    Build(1.0f);
    // Both areas are dragged because each orbit uses its pending yaw only while its own area is.
    StartDrag(GeneralPointer);
    StartDrag(CameraPointer);
    // The share is min(1, 0.5 * 2.5) = 1, capped so that a long frame cannot turn further than
    // what is pending.
    Frame(2.5);
    CameraState& painting = *machine->CurrentState();
    // This call finds nothing pending and only stores -10; the next one turns by all of it and
    // stores its own -10.
    machine->RotateAroundTarget(10.0f);
    float yaw = Yaw(Active());
    machine->RotateAroundTarget(10.0f);
    EXPECT_NEAR(Turned(yaw, Yaw(Active())), -10.0f, 1e-3f);
    EXPECT_NEAR(painting.DeltaY(), -10.0f, 1e-4f);

    auto shopping = std::make_unique<CameraShoppingState>(*machine);
    shopping->Rotate(4.0f);
    yaw = Yaw(Active());
    shopping->Rotate(4.0f);
    EXPECT_NEAR(Turned(yaw, Yaw(Active())), 4.0f, 1e-3f);
    EXPECT_NEAR(shopping->ShoppingDeltaY(), 4.0f, 1e-4f);
}

TEST_F(CameraOrbitTest, EachOrbitListensToItsOwnDragArea) {
    Build(1.0f);
    Frame(0.2);
    CameraState& painting = *machine->CurrentState();
    auto shopping = std::make_unique<CameraShoppingState>(*machine);

    StartDrag(CameraPointer); // only the shop's area drags: the spray can's orbit turns at once
    Frame(0.2);
    float yaw = Yaw(Active());
    machine->RotateAroundTarget(10.0f);
    EXPECT_NEAR(Turned(yaw, Yaw(Active())), -10.0f, 1e-3f);
    EXPECT_EQ(painting.DeltaY(), 0.0f);
    // Without this release the camera area would still be dragging, and the shop's orbit below
    // would not turn at once.
    Release(CameraPointer);

    StartDrag(GeneralPointer); // only the general area drags: the shop's orbit turns at once
    Frame(0.2);
    yaw = Yaw(Active());
    shopping->Rotate(10.0f);
    EXPECT_NEAR(Turned(yaw, Yaw(Active())), -10.0f, 1e-3f);
    EXPECT_EQ(shopping->ShoppingDeltaY(), 0.0f);
}

TEST_F(CameraOrbitTest, TheCameraKeepsItsPitchHeightAndDistanceThroughAnyNumberOfOrbits) {
    Build(1.7f, 3.0f, 350.0f);
    auto shopping = std::make_unique<CameraShoppingState>(*machine);
    StartDrag(GeneralPointer);
    int wraps = 0;
    float last = Yaw(Active());
    for (int i = 0; i < 400; ++i) {
        if (i == 200) Release(GeneralPointer); // half while dragging, half turning at once
        Frame(i % 3 == 0 ? 0.5 : 0.05);
        // Offsets run from 5 to 35, positive for four steps in seven, so the pushes change side
        // often and the yaw still drifts round.
        float offset = (i % 7 < 4 ? 1.0f : -1.0f) * (5.0f + static_cast<float>(i % 11) * 3.0f);
        if (i % 2 == 0)
            machine->RotateAroundTarget(offset);
        else
            shopping->Rotate(offset);
        float yaw = Yaw(Active());
        // A turn made at once is at most 1.7 * 35 = 59.5 degrees, so a jump of more than 180
        // between two readings means the yaw passed 0/360.
        if (std::fabs(yaw - last) > 180.0f) ++wraps;
        last = yaw;
    }
    ASSERT_GT(wraps, 0); // the yaw went across 0/360 on the way
    Vector3 angles = Active().EulerAngles();
    EXPECT_NEAR(angles.x, Pitch, 1e-2f);
    // A roll just below zero may read as nearly 360, so it is compared as an angle and not as a
    // number.
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, angles.z), 0.0f, 1e-2f);
    Vector3 fromChair = Active().Position() - ChairAt;
    EXPECT_NEAR(fromChair.y, Height, 1e-3f);
    EXPECT_NEAR(std::hypot(fromChair.x, fromChair.z), Distance, 1e-3f);
}

TEST_F(CameraOrbitTest, HoldingTheShopDragTurnsSmoothlyUntilTheReleaseClearsTheShopPendingYawOnly) {
    Build(1.0f);
    CameraShoppingState& state = Shopping();
    // Leaves -10 in the spray can's pending yaw first, to show later that releasing the shop's
    // drag does not touch it.
    StartDrag(GeneralPointer);
    Frame(0.2);
    machine->RotateAroundTarget(10.0f);
    ASSERT_NEAR(state.DeltaY(), -10.0f, 1e-4f);

    float start = Yaw(Active());
    StartDrag(CameraPointer, 50.0f); // a drag event of 50 px: DataDelta.x 10 with the area's speed
    EXPECT_NEAR(state.ShoppingDeltaY(), 10.0f, 1e-4f);
    EXPECT_NEAR(Yaw(Active()), start, 1e-4f); // the first Holding turns by nothing pending yet
    for (int i = 0; i < 5; ++i)
        Frame(0.2); // the finger rests: the view keeps following
    // At a tenth per frame, 10 * 0.9^5, about 5.9, is still pending after five frames and about
    // 4.1 is turned, well inside the bounds.
    float turned = Turned(start, Yaw(Active()));
    EXPECT_GT(turned, 3.0f);
    EXPECT_LT(turned, 10.0f);
    // While the finger rests nothing is added or lost: what has been turned and what is pending
    // still make up the 10.
    EXPECT_NEAR(state.ShoppingDeltaY() + turned, 10.0f, 1e-3f);

    Release(CameraPointer);
    EXPECT_EQ(state.ShoppingDeltaY(), 0.0f);
    EXPECT_NEAR(state.DeltaY(), -10.0f, 1e-4f);
    float afterRelease = Yaw(Active());
    // The spray can's -10 is still pending, yet frames alone do not apply it; that takes another
    // RotateAroundTarget call.
    Frame(0.2);
    Frame(0.2);
    EXPECT_NEAR(Yaw(Active()), afterRelease, 1e-4f);
}

TEST_F(CameraOrbitTest, AReplacedShoppingStateStillTurnsWhicheverCameraIsActive) {
    Build(1.0f);
    CameraShoppingState* first = &Shopping();
    machine->SetState(std::make_unique<CameraPaintingState>(*machine));
    Transform& painting = Active();
    ASSERT_EQ(&painting, &machine->VirtualCameras().at(Camera::Painting)->GetTransform());
    // The replaced shopping state is still subscribed, and the painting state adds no handler to
    // this event.
    EXPECT_EQ(cameraArea->Holding.Count(), 1u);

    float start = Yaw(painting);
    StartDrag(CameraPointer, 50.0f);
    for (int i = 0; i < 3; ++i)
        Frame(0.2);
    EXPECT_GT(Turned(start, Yaw(painting)), 0.5f);
    Release(CameraPointer);
    // The machine keeps replaced states alive, so this pointer is still valid, and the release has
    // reached the old state.
    EXPECT_EQ(first->ShoppingDeltaY(), 0.0f);

    Shopping(); // shopping again: a further pair of handlers
    EXPECT_EQ(cameraArea->Holding.Count(), 2u);
    EXPECT_EQ(cameraArea->PointerUp.Count(), 2u);

    machine.reset(); // the machine takes its states' handlers with it
    EXPECT_EQ(cameraArea->Holding.Count(), 0u);
    EXPECT_EQ(cameraArea->PointerUp.Count(), 0u);
    // With the handlers gone, a drag and its release must run without reaching a destroyed state.
    StartDrag(CameraPointer);
    Release(CameraPointer);
}

TEST_F(CameraOrbitTest, WithoutTuningTheOrbitUsesTheDefaultsAfterTheAssetsError) {
    ASSERT_TRUE(ProvideChair(ChairAt));
    auto cameras = MakeStageCameras();
    // Index 2 is the painting camera in stage order, the only one this test makes active.
    PlaceOnOrbit(cameras[2]->GetTransform(), 90.0f);
    machine = std::make_unique<CameraStateMachine>(cameras, nullptr, nullptr);
    machine->SetState(std::make_unique<CameraPaintingState>(*machine));
    Vector3 from = Active().Position();

    machine->RotateAroundTarget(10.0f);

    ExpectTurnedBy(Active(), from, 90.0f, -10.0f); // sensitivity 1
    EXPECT_TRUE(Log::Contains(
        "Velmora.Model.ConfigDataSO<Velmora.Model.MiscConfigData>: assets Length is less than one."));
}

TEST_F(CameraOrbitTest, WithoutAnActiveCameraOrAChairNothingTurns) {
    Build(1.0f);
    auto idle =
        std::make_unique<CameraStateMachine>(std::vector<Velmora::Presenter::VCamera*>{}, nullptr, nullptr);
    // With no cameras there is none to activate, so both orbits must return without using one.
    idle->SetState(std::make_unique<CameraShoppingState>(*idle));
    idle->RotateAroundTarget(10.0f);
    static_cast<CameraShoppingState*>(idle->CurrentState())->Rotate(10.0f);
    EXPECT_EQ(idle->ActiveVirtualCamera(), nullptr);

    Transform& camera = Active();
    Vector3 position = camera.Position();
    Object::Destroy(&BuildingUnitProvider::ProvidedUnit()->GetSceneObject());
    Frame();
    // The chair has to be gone before the push: with it still provided, the camera would turn by
    // -10 at once.
    ASSERT_EQ(BuildingUnitProvider::ProvidedUnit(), nullptr);
    machine->RotateAroundTarget(10.0f);
    EXPECT_EQ(camera.Position(), position);
    EXPECT_EQ(machine->CurrentState()->DeltaY(), 0.0f);
}

} // namespace
