/*
 * Reloads the active scene by asking the current runtime for that scene's own name, and does
 * nothing when there is no runtime.
 */
#include "Template/Restart.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/SettingsStore.h"

namespace {
Engine::TypeRegistration<Restart, Engine::Component> registration;
}

void Restart::Describe(Engine::TypeBuilder<Restart>& type) {
    type.Method("RestartScene", &Restart::RestartScene).Method("ClearPrefs", &Restart::ClearPrefs);
}

void Restart::RestartScene() {
    if (Engine::Runtime* runtime = Engine::Runtime::Current()) runtime->LoadScene(runtime->ActiveSceneName());
}

void Restart::ClearPrefs() {
    // Wiping comes first, so the reloaded scene starts without the old settings.
    Engine::Settings::DeleteAll();
    RestartScene();
}
