#pragma once
// The view of the painting stage; it turns around the chair when the spray can pushes a side.
#include "Velmora/Systems/CameraState.h"

namespace Velmora::Systems {

class CameraPaintingState : public CameraState {
public:
    explicit CameraPaintingState(CameraStateMachine& stateMachine);

    /// Activates the Painting camera.
    void Begin() override;
    /// Goes on to CameraFinalState.
    void StartNextState() override;
};

} // namespace Velmora::Systems
