/*
 * Boots the game when its component is created: analytics first, then the social layer, then the
 * level loader, which picks the first scene. Nothing here waits for the social callback before the
 * level is requested.
 */
#include "Template/StartGame.h"

#include "Template/LevelLoader.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Analytics.h"
#include "engine/services/Log.h"
#include "engine/services/Social.h"
#include "engine/time/Time.h"

namespace {
Engine::TypeRegistration<StartGame, Engine::Component> registration;
}

void StartGame::Describe(Engine::TypeBuilder<StartGame>& type) {
    type.Field("LevelLoader", &StartGame::LevelLoader);
}

void StartGame::OnCreate() {
    Engine::Analytics::Initialize();
    if (Engine::Social::IsInitialized()) {
        Engine::Social::ActivateApp();
    } else {
        // The callbacks outlive this boot component, so they hold nothing of it.
        Engine::Social::Initialize(
            [] {
                // The callback takes no result, so the outcome is read back from the social layer;
                // a failure is only logged and the game goes on.
                if (Engine::Social::IsInitialized()) {
                    Engine::Social::ActivateApp();
                } else {
                    Engine::Log::Info("Failed to Initialize the Social SDK");
                }
            },
            &StartGame::OnVisibilityChanged);
    }
    if (!LevelLoader) {
        Engine::Log::Warning("StartGame: no LevelLoader is assigned on '" + Name() +
                             "'; no level can be loaded.");
        return;
    }
    LevelLoader->StartGame();
}

void StartGame::OnVisibilityChanged(bool isGameShown) {
    // Time stops while the game is hidden and runs at normal speed once it is shown.
    Engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}
