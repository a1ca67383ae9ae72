/*
 * Shows the Final virtual camera on entry and closes the loop of camera states.
 */
#include "Velmora/Systems/CameraFinalState.h"

#include "Velmora/Systems/CameraOrderReceivingState.h"

#include <memory>

namespace Velmora::Systems {

CameraFinalState::CameraFinalState(CameraStateMachine& stateMachine) : CameraState(stateMachine) {}

void CameraFinalState::Begin() {
    _stateMachine->SwitchVirtualCameraTo(CameraStateMachine::Camera::Final);
}

void CameraFinalState::StartNextState() {
    // The machine keeps this replaced object alive, so control can return here.
    _stateMachine->SetState(std::make_unique<CameraOrderReceivingState>(*_stateMachine));
}

} // namespace Velmora::Systems
