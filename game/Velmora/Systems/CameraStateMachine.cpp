/*
 * Keeps one virtual camera per stage kind and the state that currently drives the view. The
 * constructor gathers the cameras, SetState takes ownership of a state and begins it, and
 * SwitchVirtualCameraTo leaves just the asked kind switched on and remembers its transform as the
 * active one. Pushes from the side limit are handed on to the current state.
 */
#include "Velmora/Systems/CameraStateMachine.h"

#include "Velmora/Presenter/VCamera.h"
#include "Velmora/Systems/CameraState.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/EnumInfo.h"
#include "engine/services/Log.h"

#include <string>

namespace Velmora::Systems {

namespace {
using Camera = CameraStateMachine::Camera;

Engine::EnumRegistration<Camera> cameraNames({{"None", Camera::None},
                                              {"OrderReceiving", Camera::OrderReceiving},
                                              {"Shopping", Camera::Shopping},
                                              {"Painting", Camera::Painting},
                                              {"Final", Camera::Final}});

const std::string& ClassName() {
    static const std::string name = Engine::DottedTypeName(typeid(CameraStateMachine));
    return name;
}

std::string Quoted(const Engine::Component& component) {
    return std::string("'").append(component.GetSceneObject().Path()) + "'";
}
} // namespace

CameraStateMachine::CameraStateMachine(const std::vector<Presenter::VCamera*>& vCameras,
                                       Engine::Transform* transform, Engine::Transform* targetTransform) {
    for (Presenter::VCamera* vCamera : vCameras) {
        if (!vCamera) {
            Engine::Log::Warning(ClassName() + ": A virtual camera slot is empty; it is left out.");
            continue;
        }
        Engine::VirtualCamera* virtualCamera = vCamera->VirtualCamera();
        if (!virtualCamera) {
            Engine::Log::Warning(ClassName() + ": The VCamera on " + Quoted(*vCamera) +
                                 " has no virtual camera beside it; it is left out.");
            continue;
        }
        // emplace never overwrites, so the first camera of a kind wins. A later one stays out of
        // the map, and switching does not touch its object.
        auto [entry, added] = _virtualCameras.emplace(vCamera->Camera(), virtualCamera);
        if (!added) {
            std::string first = entry->second ? Quoted(*entry->second) : std::string("a destroyed one");
            Engine::Log::Error(ClassName() + ": A second virtual camera of kind " +
                               Engine::EnumInfo<Camera>::Name(vCamera->Camera()) + " (" + Quoted(*vCamera) +
                               ") is left out; the first one (" + first + ") serves.");
        }
    }
    _transform = transform;
    _target = targetTransform;
}

// Defined here, where CameraState is a complete type, because deleting the owned states needs its
// destructor.
CameraStateMachine::~CameraStateMachine() = default;

void CameraStateMachine::SetState(std::unique_ptr<CameraState> state) {
    if (!state) {
        Engine::Log::Warning(ClassName() + ": SetState was given no state; the current one stays.");
        return;
    }
    // The old state is kept, not destroyed, since its own StartNextState may be what led here and
    // would still be running. Replaced states therefore pile up, one per change.
    if (_currentState) _replacedStates.push_back(std::move(_currentState));
    _currentState = std::move(state);
    // Begin comes last so that the new state is already the current one while it runs.
    _currentState->Begin();
}

void CameraStateMachine::SwitchVirtualCameraTo(Camera camera) {
    // Walks the whole map instead of looking up one entry, because the other cameras must be
    // switched off too. If no live camera has the asked kind, the others still go off and
    // _activeVirtualCamera keeps its earlier value.
    for (auto& [kind, virtualCamera] : _virtualCameras) {
        Engine::VirtualCamera* live = virtualCamera.Get();
        if (!live) continue;
        if (kind == camera) {
            live->GetSceneObject().SetActive(true);
            _activeVirtualCamera = &live->GetTransform();
        } else {
            live->GetSceneObject().SetActive(false);
        }
    }
}

void CameraStateMachine::RotateAroundTarget(float offsetY) {
    // Before the first SetState there is nobody to turn the view, and the push is dropped.
    if (_currentState) _currentState->RotateAroundTarget(offsetY);
}

} // namespace Velmora::Systems
