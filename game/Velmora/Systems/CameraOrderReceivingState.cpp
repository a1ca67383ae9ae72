/*
 * Shows the OrderReceiving virtual camera on entry and hands over to the painting view.
 */
#include "Velmora/Systems/CameraOrderReceivingState.h"

#include "Velmora/Systems/CameraPaintingState.h"

#include <memory>

namespace Velmora::Systems {

CameraOrderReceivingState::CameraOrderReceivingState(CameraStateMachine& stateMachine)
    : CameraState(stateMachine) {}

void CameraOrderReceivingState::Begin() {
    _stateMachine->SwitchVirtualCameraTo(CameraStateMachine::Camera::OrderReceiving);
}

void CameraOrderReceivingState::StartNextState() {
    // The successor is the painting state, so this chain of states does not pass through the
    // shopping view.
    _stateMachine->SetState(std::make_unique<CameraPaintingState>(*_stateMachine));
}

} // namespace Velmora::Systems
