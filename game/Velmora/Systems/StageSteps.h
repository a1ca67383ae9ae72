#pragma once
// Steps the stages share: setting a camera state and moving the provided chair to a point.
#include "Velmora/Systems/CameraStateMachine.h"
#include "Velmora/Systems/GameStagesSystem.h"

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <memory>

namespace Velmora::Systems::StageSteps {

template <class State>
void SetCameraState(GameStagesSystem& system) {
    if (CameraStateMachine* cameras = system.CameraStateMachine())
        cameras->SetState(std::make_unique<State>(*cameras));
}

/// Takes the provided chair off whatever holds it (keeping its world pose) and fixes it to point.
void MoveChairTo(const Engine::Ref<Engine::Transform>& point, const char* stage);

} // namespace Velmora::Systems::StageSteps
