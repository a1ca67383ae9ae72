#pragma once
// The view of the order-receiving stage: the customer holding out the chair.
#include "Velmora/Systems/CameraState.h"

namespace Velmora::Systems {

class CameraOrderReceivingState : public CameraState {
public:
    explicit CameraOrderReceivingState(CameraStateMachine& stateMachine);

    /// Activates the OrderReceiving camera.
    void Begin() override;
    /// Goes on to CameraPaintingState.
    void StartNextState() override;
};

} // namespace Velmora::Systems
