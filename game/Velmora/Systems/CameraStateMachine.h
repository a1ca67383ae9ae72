#pragma once
// The stage virtual cameras by kind and the camera state of the current stage. A state activates
// the virtual camera of its stage and deactivates the others: the view follows the one active
// virtual camera, so no priorities are needed.
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Velmora::Presenter {
class VCamera;
}

namespace Velmora::Systems {

class CameraState;

class CameraStateMachine {
public:
    enum class Camera : int32_t { None = 0, OrderReceiving = 1, Shopping = 2, Painting = 3, Final = 4 };
    using VirtualCameraMap = std::map<Camera, Engine::Ref<Engine::VirtualCamera>>;

    /// Maps each VCamera's kind to the virtual camera on its object, in array order. A null entry,
    /// a VCamera without a virtual camera and a second VCamera of a kind are logged as errors and
    /// left out, so one bad camera does not cost the level its others.
    CameraStateMachine(const std::vector<Presenter::VCamera*>& vCameras, Engine::Transform* transform,
                       Engine::Transform* targetTransform);
    ~CameraStateMachine();
    CameraStateMachine(const CameraStateMachine&) = delete;
    CameraStateMachine& operator=(const CameraStateMachine&) = delete;

    /// Makes state current and begins it; the replaced state is not told.
    void SetState(std::unique_ptr<CameraState> state);
    /// Activates the virtual camera of that kind and deactivates all others. A kind without an
    /// entry leaves every virtual camera inactive and ActiveVirtualCamera as it was.
    void SwitchVirtualCameraTo(Camera camera);
    /// The current state's (base) RotateAroundTarget; nothing before the first SetState.
    void RotateAroundTarget(float offsetY);

    /// Null until the first SetState.
    CameraState* CurrentState() const { return _currentState.get(); }

    /// The camera rig (the presenter's transform); no camera operation reads it.
    const Engine::Ref<Engine::Transform>& Transform() const { return _transform; }
    void SetTransform(Engine::Transform* transform) { _transform = transform; }
    /// The chair given at construction; the orbits pivot on the provided chair instead.
    const Engine::Ref<Engine::Transform>& Target() const { return _target; }
    void SetTarget(Engine::Transform* target) { _target = target; }
    /// The transform of the virtual camera activated last; null until the first switch.
    const Engine::Ref<Engine::Transform>& ActiveVirtualCamera() const { return _activeVirtualCamera; }
    void SetActiveVirtualCamera(Engine::Transform* camera) { _activeVirtualCamera = camera; }
    const VirtualCameraMap& VirtualCameras() const { return _virtualCameras; }
    VirtualCameraMap& VirtualCameras() { return _virtualCameras; }
    void SetVirtualCameras(VirtualCameraMap cameras) { _virtualCameras = std::move(cameras); }

private:
    VirtualCameraMap _virtualCameras;
    Engine::Ref<Engine::Transform> _transform;
    Engine::Ref<Engine::Transform> _target;
    Engine::Ref<Engine::Transform> _activeVirtualCamera;
    std::unique_ptr<CameraState> _currentState;
    // Replaced states stay alive with the machine: a shopping state's drag handlers remain
    // attached after its stage and must not call into a freed state.
    std::vector<std::unique_ptr<CameraState>> _replacedStates;
};

} // namespace Velmora::Systems
