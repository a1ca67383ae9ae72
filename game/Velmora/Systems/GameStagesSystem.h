#pragma once
// Holds the level's current stage and what every stage drives: the screen switcher and the camera
// state machine. Entering a stage runs its Begin; the previous stage is told nothing.
#include "engine/core/Ref.h"

#include <memory>

namespace Velmora::Presenter::GUI {
class RootGUI;
}

namespace Velmora::Systems {

class CameraStateMachine;
class GameStage;

class GameStagesSystem {
public:
    /// The camera state machine belongs to the scene's camera presenter and outlives the level's stages.
    GameStagesSystem(Presenter::GUI::RootGUI* rootGUI, CameraStateMachine* cameraStateMachine);
    ~GameStagesSystem();
    GameStagesSystem(const GameStagesSystem&) = delete;
    GameStagesSystem& operator=(const GameStagesSystem&) = delete;

    Presenter::GUI::RootGUI* RootGUI() const;
    Systems::CameraStateMachine* CameraStateMachine() const { return _cameraStateMachine; }
    GameStage* CurrentStage() const { return _currentStage.get(); }

    /// Stores the stage and calls its Begin.
    void SetStage(std::unique_ptr<GameStage> stage);

private:
    Engine::Ref<Presenter::GUI::RootGUI> _rootGUI;
    Systems::CameraStateMachine*
        _cameraStateMachine; // owned by the camera presenter, which outlives the stages
    std::unique_ptr<GameStage> _currentStage;
    // A stage may set its successor from inside its own step; it stays alive until the next change.
    std::unique_ptr<GameStage> _previousStage;
};

} // namespace Velmora::Systems
