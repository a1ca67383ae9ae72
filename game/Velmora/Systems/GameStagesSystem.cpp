/*
 * Switches the level from one stage to the next and begins each new one.
 */
#include "Velmora/Systems/GameStagesSystem.h"

#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Systems/GameStage.h"

namespace Velmora::Systems {

GameStagesSystem::GameStagesSystem(Presenter::GUI::RootGUI* rootGUI,
                                   Systems::CameraStateMachine* cameraStateMachine)
    : _rootGUI(rootGUI), _cameraStateMachine(cameraStateMachine) {}

// Defined here because deleting the unique_ptr members needs GameStage as a complete type.
GameStagesSystem::~GameStagesSystem() = default;

Presenter::GUI::RootGUI* GameStagesSystem::RootGUI() const {
    return _rootGUI.Get();
}

void GameStagesSystem::SetStage(std::unique_ptr<GameStage> stage) {
    _previousStage = std::move(_currentStage);
    _currentStage = std::move(stage);
    // Both pointers have moved by now, so CurrentStage already returns the new stage inside its
    // Begin.
    if (_currentStage) _currentStage->Begin();
}

} // namespace Velmora::Systems
