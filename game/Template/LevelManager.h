#pragma once
// Declares the level started, won or lost: a haptic pulse, the matching event, an analytics
// progression event named after the stored level number, and, for a win or a loss, a late event
// after an authored delay, when the result panels open and game time stops.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

class LevelLoader;

class LevelManager : public Engine::Component {
public:
    static Engine::Ref<LevelManager> Instance;

    Engine::Event<> OnLevelStart;
    Engine::Event<> OnLevelWin;
    Engine::Event<> OnLateWin;
    Engine::Event<> OnLevelLost;
    Engine::Event<> OnLateLost;

    Engine::Ref<::LevelLoader> LevelLoader;
    float _timeWaitLose = 0.0f;
    float _timeWaitWin = 0.0f;

    static void Describe(Engine::TypeBuilder<LevelManager>& type);

    void LevelStart();
    void LevelWin();
    void LevelLost();
    void LoadNextLevel();
    void RestartScene();
    /// Deletes every stored setting; nothing else.
    void ClearProgress();

protected:
    void OnCreate() override;

private:
    void LateWin();
    void LateLost();
    std::string LevelName() const;
};
