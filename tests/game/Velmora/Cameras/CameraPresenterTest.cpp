/*
 * Checks how the presenter's Init turns the children of its container into a camera state machine,
 * both with objects built in code and with a scene read from JSON. The container must be assigned
 * and filled before Init, which collects the children, reports those it can't use and passes on
 * the rig's and the chair's transforms. Each Init makes a new machine, and the tests follow it
 * through StateMachine() to see which cameras it maps and shows.
 */
#include "Velmora/Presenter/CameraPresenter.h"
#include "Velmora/Systems/CameraFinalState.h"
#include "game/Velmora/Cameras/CameraFixture.h"

#include "engine/core/Scene.h"
#include "engine/data/SceneCatalog.h"

using namespace Engine;
using namespace Velmora::Presenter;
using namespace Velmora::Systems;
using CameraTests::Camera;

namespace {

// The container starts empty, and each test fills it before calling Init.
class CameraPresenterTest : public CameraTests::CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        SceneObject* rig = SceneObject::Create("CameraRig");
        presenter = rig->AddComponent<CameraPresenter>();
        container = SceneObject::Create("VirtualCameras", rig);
        // Set by hand here; in the authored scene below the same field is filled through a ref.
        presenter->virtualCamerasContainer = container;
        // A plain object is enough, as Init takes only a transform and no building unit is
        // provided.
        chair = SceneObject::Create("Chair");
    }

    CameraPresenter* presenter = nullptr;
    SceneObject* container = nullptr;
    SceneObject* chair = nullptr;
};

TEST_F(CameraPresenterTest, InitMapsTheContainersVirtualCamerasAroundTheRigAndTheChair) {
    std::vector<VCamera*> cameras = MakeStageCameras(container);
    cameras[3]->GetSceneObject().SetActive(false); // inactive children count too
    // The machine comes from Init, so there is none to ask for before it.
    EXPECT_EQ(presenter->StateMachine(), nullptr);

    presenter->Init(&chair->GetTransform());

    CameraStateMachine* machine = presenter->StateMachine();
    ASSERT_TRUE(machine);
    ASSERT_EQ(machine->VirtualCameras().size(), 4u);
    EXPECT_EQ(machine->VirtualCameras().count(Camera::None), 0u);
    // Compares the mapped camera with the one beside each VCamera, so two swapped kinds would be
    // noticed even though the count is right.
    for (VCamera* camera : cameras)
        EXPECT_EQ(machine->VirtualCameras().at(camera->Camera()), camera->VirtualCamera());
    EXPECT_EQ(machine->Transform(), &presenter->GetTransform());
    EXPECT_EQ(machine->Target(), &chair->GetTransform());
    // Also shows that the inactive child is accepted without a warning.
    EXPECT_EQ(Log::Entries().size(), 0u);
}

// No cameras is a warning and not a failure: a machine is still made, and a state can be set on it
// without any camera becoming active. The count of two shows that the second Init reports again
// instead of staying silent.
TEST_F(CameraPresenterTest, AnEmptyContainerIsReportedOnEveryInit) {
    presenter->Init(&chair->GetTransform());
    presenter->Init(&chair->GetTransform());
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(Log::Contains("Velmora.Presenter.CameraPresenter: There is no virtual cameras."));
    ASSERT_TRUE(presenter->StateMachine());
    EXPECT_TRUE(presenter->StateMachine()->VirtualCameras().empty());
    presenter->StateMachine()->SetState(std::make_unique<CameraFinalState>(*presenter->StateMachine()));
    EXPECT_EQ(presenter->StateMachine()->ActiveVirtualCamera(), nullptr);
}

TEST_F(CameraPresenterTest, BadChildrenAreReportedAndTheRestStillServe) {
    MakeVirtualCamera(container, Camera::OrderReceiving);
    SceneObject::Create("Decoration", container);
    // Made before its twin, and child order decides: the first camera of a kind serves.
    VCamera* shopping = MakeVirtualCamera(container, Camera::Shopping);
    VCamera* twin = MakeVirtualCamera(container, Camera::Shopping);
    // Both would otherwise be called VCam2, and the message could not show which of them was left
    // out.
    twin->GetSceneObject().SetName("Twin");

    presenter->Init(&chair->GetTransform());

    // Names the child by its full path from the root, so it can be found in the hierarchy.
    EXPECT_TRUE(Log::Contains(
        "Velmora.Presenter.CameraPresenter: The virtual camera 'CameraRig/VirtualCameras/Decoration' "
        "has no VCamera; it is left out."));
    EXPECT_TRUE(Log::Contains(
        "A second virtual camera of kind Shopping ('CameraRig/VirtualCameras/Twin') is left out"));
    CameraStateMachine* machine = presenter->StateMachine();
    ASSERT_TRUE(machine); // the level goes on
    // Of the four children, the decoration and the twin drop out.
    EXPECT_EQ(machine->VirtualCameras().size(), 2u);
    machine->SwitchVirtualCameraTo(Camera::Shopping);
    EXPECT_EQ(machine->ActiveVirtualCamera(), &shopping->GetTransform());
}

TEST_F(CameraPresenterTest, ANewInitReplacesTheMachineAndTheOldOneStaysUsable) {
    MakeStageCameras(container);
    presenter->Init(&chair->GetTransform());
    // A bare pointer kept across the second Init, as another holder of the machine might do.
    CameraStateMachine* first = presenter->StateMachine();
    SceneObject* otherChair = SceneObject::Create("OtherChair");

    presenter->Init(&otherChair->GetTransform());

    // The new machine has another address while the old one still exists, so the first was not
    // rebuilt in place.
    ASSERT_NE(presenter->StateMachine(), first);
    EXPECT_EQ(presenter->StateMachine()->Target(), &otherChair->GetTransform());
    first->SwitchVirtualCameraTo(Camera::Painting); // whoever kept it holds no dangling pointer
    // The old machine also keeps its own map and can still switch cameras after being replaced.
    EXPECT_EQ(first->ActiveVirtualCamera(), &first->VirtualCameras().at(Camera::Painting)->GetTransform());
}

TEST_F(CameraPresenterTest, AScenesAuthoredCamerasReadTheirKindsByName) {
    content->Write("game.json", R"({"bootScene": "Level", "scenes": ["Level"]})");
    // Mixes the accepted spellings on purpose: the component type with and without its namespace,
    // and the kind as a name or as the number 3, which must come out as Painting. Two of the
    // cameras are authored inactive.
    content->Write("scenes/Level.json", R"({"type": "scene", "objects": [
      {"id": "rig", "name": "CameraRig", "components": [{"type": "Velmora.Presenter.CameraPresenter",
         "fields": {"virtualCamerasContainer": {"ref": "cams"}}}],
       "children": [{"id": "cams", "name": "VirtualCameras", "children": [
         {"name": "Order", "components": [{"type": "Engine.VirtualCamera"},
            {"type": "Velmora.Presenter.VCamera", "fields": {"cameraType": "OrderReceiving"}}]},
         {"name": "Shop", "active": false, "components": [{"type": "Engine.VirtualCamera"},
            {"type": "VCamera", "fields": {"cameraType": "Shopping"}}]},
         {"name": "Paint", "active": false, "components": [{"type": "Engine.VirtualCamera"},
            {"type": "VCamera", "fields": {"cameraType": 3}}]}]}]},
      {"name": "Chair"}]})");
    SceneCatalog catalog;
    ASSERT_TRUE(catalog.Load());
    // Comes before LoadScene, which asks for the level by name.
    catalog.Attach(*runtime);
    runtime->LoadScene("Level");
    Frame();
    auto* loaded = GetScene().FindFirst<CameraPresenter>();
    ASSERT_TRUE(loaded);

    loaded->Init(&GetScene().Find("Chair")->GetTransform());
    loaded->StateMachine()->SwitchVirtualCameraTo(Camera::Shopping);

    const auto& cameras = loaded->StateMachine()->VirtualCameras();
    // All three are mapped, including the two that were inactive when Init ran.
    ASSERT_EQ(cameras.size(), 3u);
    // The object's name proves that the numeric kind went to the right camera.
    EXPECT_EQ(cameras.at(Camera::Painting)->Name(), "Paint");
    // Switching activates a camera that was authored inactive and turns off the one that was
    // active.
    EXPECT_TRUE(GetScene().Find("CameraRig/VirtualCameras/Shop")->ActiveSelf());
    EXPECT_FALSE(GetScene().Find("CameraRig/VirtualCameras/Order")->ActiveSelf());
    EXPECT_EQ(VirtualCamera::MostRecent(), cameras.at(Camera::Shopping).Get());
}

} // namespace
