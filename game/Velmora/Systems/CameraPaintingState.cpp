/*
 * Shows the Painting virtual camera on entry and hands over to the final view.
 */
#include "Velmora/Systems/CameraPaintingState.h"

#include "Velmora/Systems/CameraFinalState.h"

#include <memory>

namespace Velmora::Systems {

CameraPaintingState::CameraPaintingState(CameraStateMachine& stateMachine) : CameraState(stateMachine) {}

void CameraPaintingState::Begin() {
    _stateMachine->SwitchVirtualCameraTo(CameraStateMachine::Camera::Painting);
}

void CameraPaintingState::StartNextState() {
    // The successor gets the same machine, so the camera map carries over.
    _stateMachine->SetState(std::make_unique<CameraFinalState>(*_stateMachine));
}

} // namespace Velmora::Systems
