/*
 * Turns the start, win or loss of a level into haptics, events, analytics and changes of the
 * global time scale. Time stands still from creation until LevelStart, and stops again in LateWin
 * or LateLost, which LevelWin and LevelLost schedule. Scene changes are handed to the assigned
 * level loader.
 */
#include "Template/LevelManager.h"

#include "Template/LevelLoader.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"

Engine::Ref<LevelManager> LevelManager::Instance;

namespace {
Engine::TypeRegistration<LevelManager, Engine::Component> registration;
}

void LevelManager::Describe(Engine::TypeBuilder<LevelManager>& type) {
    type.Field("LevelLoader", &LevelManager::LevelLoader)
        .Field("_timeWaitLose", &LevelManager::_timeWaitLose)
        .Field("_timeWaitWin", &LevelManager::_timeWaitWin)
        .Method("LevelStart", &LevelManager::LevelStart)
        .Method("LevelWin", &LevelManager::LevelWin)
        .Method("LevelLost", &LevelManager::LevelLost)
        .Method("LoadNextLevel", &LevelManager::LoadNextLevel)
        .Method("RestartScene", &LevelManager::RestartScene)
        .Method("ClearProgress", &LevelManager::ClearProgress)
        .Method("LateWin", &LevelManager::LateWin)
        .Method("LateLost", &LevelManager::LateLost);
}

void LevelManager::OnCreate() {
    // The first manager created takes the shared slot; one created while that reference still
    // holds leaves it alone.
    if (!Instance) Instance = this;
    Engine::Time::SetTimeScale(0.0f);
}

std::string LevelManager::LevelName() const {
    // The stored counter, read as the level loader reads it, even when no loader is assigned.
    return std::to_string(Engine::Settings::GetInt("NumLevel"));
}

void LevelManager::LevelStart() {
    // Time runs again before the listeners of OnLevelStart are called.
    Engine::Time::SetTimeScale(1.0f);
    Engine::Haptics::Success();
    OnLevelStart.Raise();
    Engine::Analytics::ProgressionEvent(Engine::ProgressionStatus::Start, LevelName());
}

void LevelManager::LevelWin() {
    Engine::Haptics::Success();
    OnLevelWin.Raise();
    Engine::Analytics::ProgressionEvent(Engine::ProgressionStatus::Complete, LevelName());
    // The text has to stay equal to the name registered in Describe, since the late step is asked
    // for by name.
    Invoke("LateWin", _timeWaitWin);
}

void LevelManager::LateWin() {
    OnLateWin.Raise();
    // Stopping after the event means a time scale set by a listener during the raise is
    // overwritten with 0.
    Engine::Time::SetTimeScale(0.0f);
}

void LevelManager::LevelLost() {
    Engine::Haptics::Failure();
    OnLevelLost.Raise();
    Engine::Analytics::ProgressionEvent(Engine::ProgressionStatus::Fail, LevelName());
    Invoke("LateLost", _timeWaitLose);
}

void LevelManager::LateLost() {
    OnLateLost.Raise();
    Engine::Time::SetTimeScale(0.0f);
}

void LevelManager::LoadNextLevel() {
    if (!LevelLoader) {
        Engine::Log::Warning("LevelManager: no LevelLoader is assigned on '" + Name() +
                             "'; the next level cannot load.");
        return;
    }
    LevelLoader->LoadNextLevel();
}

void LevelManager::RestartScene() {
    if (!LevelLoader) {
        Engine::Log::Warning("LevelManager: no LevelLoader is assigned on '" + Name() +
                             "'; the scene cannot restart.");
        return;
    }
    LevelLoader->RestartScene();
}

void LevelManager::ClearProgress() {
    // The running scene stays loaded; Restart::ClearPrefs is the variant that also reloads it.
    Engine::Settings::DeleteAll();
}
