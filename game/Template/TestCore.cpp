/*
 * Runs one level action when its object is pressed, picked by the authored button kind. Win and
 * loss go through the shared level manager, while a restart goes directly to that manager's
 * loader.
 */
#include "Template/TestCore.h"

#include "Template/LevelLoader.h"
#include "Template/LevelManager.h"

#include "engine/core/TypeInfo.h"
#include "engine/data/EnumInfo.h"
#include "engine/services/Log.h"

namespace {
Engine::TypeRegistration<TestCore, Engine::Component> registration;
Engine::EnumRegistration<TypeButton>
    names({{"Win", TypeButton::Win}, {"Lose", TypeButton::Lose}, {"Restart", TypeButton::Restart}});
} // namespace

void TestCore::Describe(Engine::TypeBuilder<TestCore>& type) {
    type.Field("TypeButton", &TestCore::TypeButton);
}

void TestCore::OnPointerDown(Engine::PointerEventData&) {
    LevelManager* manager = LevelManager::Instance.Get();
    if (!manager) {
        Engine::Log::Warning("TestCore: there is no LevelManager in the scene.");
        return;
    }
    switch (TypeButton) {
    // The leading :: is needed because the field TypeButton hides the enum of the same name inside
    // this class.
    case ::TypeButton::Win:
        manager->LevelWin();
        break;
    case ::TypeButton::Lose:
        manager->LevelLost();
        break;
    case ::TypeButton::Restart:
        // Without an assigned loader the press does nothing.
        if (manager->LevelLoader) manager->LevelLoader->RestartScene();
        break;
    default:
        Engine::Log::Error("TestCore: TypeButton " + std::to_string(static_cast<int>(TypeButton)) +
                           " is out of range (Win, Lose or Restart); nothing happens.");
    }
}
