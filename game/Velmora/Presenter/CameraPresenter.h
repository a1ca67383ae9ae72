#pragma once
// The level's camera: builds the camera state machine over the virtual cameras that are the direct
// children of its container, one VCamera on each.
#include "Velmora/Systems/CameraStateMachine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace Velmora::Presenter {

class CameraPresenter : public Engine::Component {
public:
    /// Authored: the parent whose direct children are the stage virtual cameras.
    Engine::Ref<Engine::SceneObject> virtualCamerasContainer;

    static void Describe(Engine::TypeBuilder<CameraPresenter>& type);
    ~CameraPresenter() override;

    /// Builds a new state machine from the container's VCameras (in child order), this object's
    /// transform and the chair's. A child without a VCamera is reported and skipped; no VCamera at
    /// all is reported and the machine has no cameras.
    void Init(Engine::Transform* targetTransform);

    /// The machine built by the last Init; null before it.
    Systems::CameraStateMachine* StateMachine() const { return _stateMachine.get(); }

private:
    std::unique_ptr<Systems::CameraStateMachine> _stateMachine;
    // Machines replaced by a later Init stay alive with the presenter, so whoever was handed one
    // (the stage system) never holds a dangling pointer.
    std::vector<std::unique_ptr<Systems::CameraStateMachine>> _replacedStateMachines;
};

} // namespace Velmora::Presenter
