#pragma once
// The view of the final stage: the customer seated in the finished chair.
#include "Velmora/Systems/CameraState.h"

namespace Velmora::Systems {

class CameraFinalState : public CameraState {
public:
    explicit CameraFinalState(CameraStateMachine& stateMachine);

    /// Activates the Final camera.
    void Begin() override;
    /// Goes on to CameraOrderReceivingState.
    void StartNextState() override;
};

} // namespace Velmora::Systems
