/*
 * Drives a camera state machine through its tests: first how it builds its map from camera kind to
 * virtual camera, then how a switch changes which camera objects are active, then how states sit
 * on top of those switches. Setting a state is expected to show that state's camera, and starting
 * the next state replaces the current one inside the same machine. Results are read from three
 * places that must agree: the active flags of the scene objects, the most recent virtual camera,
 * and the log. The log counts are exact, so an extra message from set-up fails a test just as a
 * missing one does.
 */
#include "Velmora/Systems/CameraFinalState.h"
#include "Velmora/Systems/CameraOrderReceivingState.h"
#include "Velmora/Systems/CameraPaintingState.h"
#include "Velmora/Systems/CameraShoppingState.h"
#include "game/Velmora/Cameras/CameraFixture.h"

#include <functional>
#include <memory>
#include <typeinfo>

using namespace Engine;
using namespace Velmora::Systems;
using CameraTests::Camera;
using Velmora::Presenter::VCamera;

namespace {

class CameraStateMachineTest : public CameraTests::CameraTest {
protected:
    /// The kinds whose virtual camera objects are active now.
    static std::vector<Camera> ActiveKinds(const CameraStateMachine& machine) {
        // Kinds come out in the map's iteration order, and entries without a camera are skipped.
        // Comparing with a one-element list therefore proves both that the wanted camera is on and
        // that the machine's others are off.
        std::vector<Camera> active;
        for (const auto& [kind, camera] : machine.VirtualCameras())
            if (camera && camera->GetSceneObject().ActiveSelf()) active.push_back(kind);
        return active;
    }
};

TEST_F(CameraStateMachineTest, MapsEachVCameraToTheVirtualCameraBesideIt) {
    std::vector<VCamera*> cameras = MakeStageCameras();
    SceneObject* rig = SceneObject::Create("Rig");
    SceneObject* chair = SceneObject::Create("Chair");
    CameraStateMachine machine(cameras, &rig->GetTransform(), &chair->GetTransform());

    ASSERT_EQ(machine.VirtualCameras().size(), 4u);
    EXPECT_EQ(machine.VirtualCameras().count(Camera::None), 0u);
    for (VCamera* camera : cameras)
        EXPECT_EQ(machine.VirtualCameras().at(camera->cameraType), camera->VirtualCamera());
    EXPECT_EQ(machine.Transform(), &rig->GetTransform());
    EXPECT_EQ(machine.Target(), &chair->GetTransform());
    EXPECT_EQ(machine.ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(machine.CurrentState(), nullptr);
    machine.RotateAroundTarget(5.0f); // no state yet: nothing to do
    EXPECT_EQ(Log::Entries().size(), 0u);
}

TEST_F(CameraStateMachineTest, BadVirtualCamerasAreLoggedAndLeftOutWithoutLosingTheOthers) {
    std::vector<VCamera*> cameras = MakeStageCameras();
    VCamera* secondShopping = MakeVirtualCamera(nullptr, Camera::Shopping);
    secondShopping->GetSceneObject().SetName("Spare");
    VCamera* bare = SceneObject::Create("Bare")->AddComponent<VCamera>();
    bare->cameraType = Camera::Final;
    // The order matters: the spare follows the first Shopping camera, so the first one must win,
    // while the bare Final camera comes before the usable one and must not take its place in the
    // map.
    std::vector<VCamera*> given = {cameras[0], cameras[1], secondShopping, nullptr,
                                   bare,       cameras[2], cameras[3]};

    CameraStateMachine machine(given, nullptr, nullptr);

    EXPECT_EQ(Log::Count(LogLevel::Error),
              1u); // the repeated kind; the empty and bare slots are set-up warnings
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(Log::Contains(
        "Velmora.Systems.CameraStateMachine: A second virtual camera of kind Shopping ('Spare') "
        "is left out; the first one ('VCam2') serves."));
    EXPECT_TRUE(Log::Contains(
        "Velmora.Systems.CameraStateMachine: The VCamera on 'Bare' has no virtual camera beside it"));
    EXPECT_TRUE(Log::Contains("Velmora.Systems.CameraStateMachine: A virtual camera slot is empty"));
    // Seven slots were given; the spare, the empty and the bare one drop out, which leaves four.
    ASSERT_EQ(machine.VirtualCameras().size(), 4u);
    EXPECT_EQ(machine.VirtualCameras().at(Camera::Shopping), cameras[1]->VirtualCamera());
    EXPECT_EQ(machine.VirtualCameras().at(Camera::Final), cameras[3]->VirtualCamera());

    machine.SwitchVirtualCameraTo(Camera::Shopping);
    EXPECT_TRUE(cameras[1]->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(secondShopping->GetSceneObject().ActiveSelf()); // not the machine's: left alone
}

TEST_F(CameraStateMachineTest, SwitchingLeavesExactlyTheRequestedCameraActiveAndTheViewOnIt) {
    std::vector<VCamera*> cameras = MakeStageCameras();
    CameraStateMachine machine(cameras, nullptr, nullptr);
    // Shopping comes twice in a row so that switching to the camera already shown is covered too:
    // it must stay active and not be turned off with the rest.
    for (Camera kind :
         {Camera::Painting, Camera::OrderReceiving, Camera::Final, Camera::Shopping, Camera::Shopping}) {
        SCOPED_TRACE(static_cast<int>(kind));
        machine.SwitchVirtualCameraTo(kind);
        EXPECT_EQ(ActiveKinds(machine), std::vector<Camera>{kind});
        EXPECT_EQ(VirtualCamera::MostRecent(), machine.VirtualCameras().at(kind).Get());
        EXPECT_EQ(machine.ActiveVirtualCamera(), &machine.VirtualCameras().at(kind)->GetTransform());
    }
}

TEST_F(CameraStateMachineTest, AKindWithoutAnEntryLeavesNoCameraActiveAndKeepsTheLastActive) {
    VCamera* shopping = MakeVirtualCamera(nullptr, Camera::Shopping);
    VCamera* painting = MakeVirtualCamera(nullptr, Camera::Painting);
    CameraStateMachine machine({shopping, painting}, nullptr, nullptr);
    machine.SwitchVirtualCameraTo(Camera::Painting);

    machine.SwitchVirtualCameraTo(Camera::OrderReceiving);

    EXPECT_TRUE(ActiveKinds(machine).empty());
    // The remembered transform now belongs to an inactive camera, so a non-null result here
    // doesn't mean that a camera is showing.
    EXPECT_EQ(machine.ActiveVirtualCamera(), &painting->GetTransform());
    EXPECT_EQ(VirtualCamera::MostRecent(), nullptr);
    EXPECT_EQ(Log::Entries().size(), 0u);
}

TEST_F(CameraStateMachineTest, EachStateShowsItsStageCameraAndStartsItsSuccessor) {
    // One row per state: how to make it, the camera it shows, and the type and camera expected
    // after it. Keeping a reference to the type_info is fine because typeid results live until the
    // program ends.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CameraState>(CameraStateMachine&)> make;
        Camera camera;
        const std::type_info& successor;
        Camera successorCamera;
    };
    const Case cases[] = {
        {"order", [](auto& m) { return std::make_unique<CameraOrderReceivingState>(m); },
         Camera::OrderReceiving, typeid(CameraPaintingState), Camera::Painting},
        {"shopping", [](auto& m) { return std::make_unique<CameraShoppingState>(m); }, Camera::Shopping,
         typeid(CameraPaintingState), Camera::Painting},
        {"painting", [](auto& m) { return std::make_unique<CameraPaintingState>(m); }, Camera::Painting,
         typeid(CameraFinalState), Camera::Final},
        {"final", [](auto& m) { return std::make_unique<CameraFinalState>(m); }, Camera::Final,
         typeid(CameraOrderReceivingState), Camera::OrderReceiving},
    };
    // The drag areas must exist before the shopping state is set; without a camera drag area it
    // logs a message, and the empty-log check at the end would fail.
    MakeDragAreas();
    std::vector<VCamera*> cameras = MakeStageCameras();
    // One machine serves all rows, so each row after the first starts from the successor the
    // previous row left. The shopping row, for example, begins with Painting active and must turn
    // it off.
    CameraStateMachine machine(cameras, nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CameraState> state = c.make(machine);
        // Taken before the move below empties the unique_ptr; the machine owns the state from then
        // on.
        CameraState* raw = state.get();
        EXPECT_EQ(raw->PreviousSideSign(), 1.0f);
        EXPECT_EQ(raw->DeltaY(), 0.0f);
        machine.SetState(std::move(state));
        EXPECT_EQ(machine.CurrentState(), raw);
        EXPECT_EQ(ActiveKinds(machine), std::vector<Camera>{c.camera});

        raw->StartNextState(); // replaces raw, which must survive its own call

        // From here raw is only compared as an address, never dereferenced, since its state has
        // been replaced.
        ASSERT_NE(machine.CurrentState(), raw);
        const auto& successor = *machine.CurrentState();
        EXPECT_EQ(typeid(successor), c.successor);
        EXPECT_EQ(ActiveKinds(machine), std::vector<Camera>{c.successorCamera});
    }
    EXPECT_EQ(Log::Entries().size(), 0u);
}

TEST_F(CameraStateMachineTest, SettingNoStateIsAWarningAndKeepsTheCurrentOne) {
    CameraStateMachine machine(MakeStageCameras(), nullptr, nullptr);
    machine.SetState(std::make_unique<CameraPaintingState>(machine));
    CameraState* current = machine.CurrentState();
    // A null state must not clear the current one: the same pointer has to come back, with one
    // warning and no error.
    machine.SetState(nullptr);
    EXPECT_EQ(machine.CurrentState(), current);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(CameraStateMachineTest, ShoppingWithoutACameraDragAreaStillShowsItsCameraAndSaysWhy) {
    CameraStateMachine machine(MakeStageCameras(), nullptr, nullptr);
    // No drag areas are made in this test, so the state has to report the lack and still switch
    // the camera.
    machine.SetState(std::make_unique<CameraShoppingState>(machine));
    EXPECT_EQ(ActiveKinds(machine), std::vector<Camera>{Camera::Shopping});
    EXPECT_TRUE(Log::Contains("Velmora.Systems.CameraShoppingState: There is no camera drag area"));
}

} // namespace
