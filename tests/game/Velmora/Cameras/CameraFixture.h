#pragma once
// A level's camera pieces for tests: a tuning asset, a provided chair to orbit, virtual cameras
// with their VCameras, and the two drag areas side by side (the general one on the left half of
// the screen, the shop's camera area on the right) driven by real pointer input.
#include "Template/EventData.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/CameraControlEventData.h"
#include "Velmora/Presenter/VCamera.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "Velmora/Systems/CameraStateMachine.h"
#include "support/GameFixture.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <string>
#include <vector>

namespace CameraTests {

using Camera = Velmora::Systems::CameraStateMachine::Camera;

class CameraTest : public GameTests::GameTest {
protected:
    static constexpr int GeneralPointer = 0;
    static constexpr int CameraPointer = 1;

    void SetUp() override {
        GameTests::GameTest::SetUp();
        EventData::McThis = nullptr;
        Velmora::Presenter::CameraControlEventData::McThis = nullptr;
        Velmora::Systems::BuildingUnitProvider::ResetProvidedUnit();
    }

    /// The tuning asset: k (cameraInputSensivity) and d (cameraRotationDamping). Forgets the assets
    /// read so far, so the next read finds this one.
    void WriteTuning(float sensitivity, float damping) {
        Engine::Assets::Clear();
        content->Write(
            "Resources/Config/Misc.json",
            R"({"type": "Velmora.Model.MiscConfigDataSO", "fields": {"_data": {"cameraInputSensivity": )" +
                std::to_string(sensitivity) + R"(, "cameraRotationDamping": )" + std::to_string(damping) +
                "}}}");
    }

    /// Provides a chair standing at position, drawn through the provider like a level's.
    Velmora::Presenter::BuildingUnit* ProvideChair(Engine::Vector3 position) {
        content->Write("templates/Chair.json", R"({"type": "template", "objects": [{"name": "Chair",
            "transform": {"position": [)" + std::to_string(position.x) +
                                                   ", " + std::to_string(position.y) + ", " +
                                                   std::to_string(position.z) + R"(]},
            "components": [{"type": "Velmora.Presenter.BuildingUnit"}]}]})");
        content->Write("Resources/Config/Units.json", R"({"type": "Velmora.Model.BuildingUnitConfigDataSO",
            "fields": {"_data": {"buildingUnits": ["templates/Chair.json"]}}})");
        Velmora::Presenter::BuildingUnit* unit = Velmora::Systems::BuildingUnitProvider::GetBuildingUnit();
        Engine::Log::ClearEntries(); // a chair without details says so; not what these tests are about
        return unit;
    }

    /// A virtual camera object (an engine VirtualCamera and a VCamera of that kind).
    static Velmora::Presenter::VCamera* MakeVirtualCamera(Engine::SceneObject* parent, Camera kind,
                                                          Engine::Vector3 position = Engine::Vector3(0.0f),
                                                          Engine::Vector3 angles = Engine::Vector3(0.0f)) {
        Engine::SceneObject* object =
            Engine::SceneObject::Create("VCam" + std::to_string(static_cast<int>(kind)), parent);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetEulerAngles(angles);
        object->AddComponent<Engine::VirtualCamera>();
        auto* vCamera = object->AddComponent<Velmora::Presenter::VCamera>();
        vCamera->cameraType = kind;
        return vCamera;
    }

    /// One VCamera of each stage kind, in stage order.
    std::vector<Velmora::Presenter::VCamera*> MakeStageCameras(Engine::SceneObject* parent = nullptr) {
        std::vector<Velmora::Presenter::VCamera*> cameras;
        for (Camera kind : {Camera::OrderReceiving, Camera::Shopping, Camera::Painting, Camera::Final})
            cameras.push_back(MakeVirtualCamera(parent, kind));
        return cameras;
    }

    /// The general drag area (left half) and the camera drag area (right half).
    void MakeDragAreas() {
        Engine::SceneObject* canvas = Engine::RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        general = MakeArea<EventData>(canvas, "DragArea", {0.0f, 0.0f}, {0.5f, 1.0f});
        cameraArea = MakeArea<Velmora::Presenter::CameraControlEventData>(canvas, "CameraDragArea",
                                                                          {0.5f, 0.0f}, {1.0f, 1.0f});
    }

    /// Presses on an area and moves far enough for a drag; the pointer stays down.
    void StartDrag(int pointer, float dx = 60.0f) {
        Engine::Vector2 start =
            pointer == GeneralPointer ? Engine::Vector2(270.0f, 960.0f) : Engine::Vector2(810.0f, 960.0f);
        Events().PointerDown(pointer, start);
        Frame();
        _pointerAt[pointer] = start + Engine::Vector2(dx, 0.0f);
        Events().PointerMove(pointer, _pointerAt[pointer]);
        Frame();
    }
    void MoveBy(int pointer, float dx) {
        _pointerAt[pointer] += Engine::Vector2(dx, 0.0f);
        Events().PointerMove(pointer, _pointerAt[pointer]);
    }
    void Release(int pointer) {
        Events().PointerUp(pointer, _pointerAt[pointer]);
        Frame();
    }
    static Engine::EventSystem& Events() { return *Engine::EventSystem::Current(); }

    static float Yaw(const Engine::Transform& transform) { return transform.EulerAngles().y; }
    /// The signed yaw from a to b, the short way round.
    static float Turned(float from, float to) { return Engine::Mathf::DeltaAngle(from, to); }

    EventData* general = nullptr;
    Velmora::Presenter::CameraControlEventData* cameraArea = nullptr;

private:
    template <class Area>
    static Area* MakeArea(Engine::SceneObject* canvas, const std::string& name, Engine::Vector2 anchorMin,
                          Engine::Vector2 anchorMax) {
        Engine::SceneObject* object = Engine::RectTransform::CreateObject(name, canvas);
        auto& rect = static_cast<Engine::RectTransform&>(object->GetTransform());
        rect.SetAnchors(anchorMin, anchorMax);
        rect.sizeDelta = {0.0f, 0.0f};
        return object->AddComponent<Area>();
    }

    Engine::Vector2 _pointerAt[2]{};
};

} // namespace CameraTests
