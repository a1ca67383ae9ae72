#pragma once
// Says which stage a virtual camera serves. It sits beside the engine's virtual camera on the
// same object; the camera presenter gathers one per child of its container.
#include "Velmora/Systems/CameraStateMachine.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"

namespace Velmora::Presenter {

class VCamera : public Engine::Component {
public:
    /// Authored: the stage this virtual camera serves.
    Systems::CameraStateMachine::Camera cameraType = Systems::CameraStateMachine::Camera::None;

    static void Describe(Engine::TypeBuilder<VCamera>& type);

    Systems::CameraStateMachine::Camera Camera() const { return cameraType; }
    /// The virtual camera on the same object, looked up at each call; null when there is none.
    Engine::VirtualCamera* VirtualCamera() const { return GetComponent<Engine::VirtualCamera>(); }
};

} // namespace Velmora::Presenter
