#include "Template/LevelLoader.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <cstdint>
#include <limits>

namespace {
Engine::TypeRegistration<LevelLoader, Engine::Asset> registration;
constexpr const char* NumLevelKey = "NumLevel";
constexpr const char* NumSceneKey = "NumScene";
} // namespace

void LevelLoader::Describe(Engine::TypeBuilder<LevelLoader>& type) {
    type.Field("NameScene", &LevelLoader::NameScene);
}

int LevelLoader::NumLevel() const {
    return Engine::Settings::GetInt(NumLevelKey);
}
void LevelLoader::SetNumLevel(int value) {
    Engine::Settings::SetInt(NumLevelKey, value);
}
int LevelLoader::NumScene() const {
    return Engine::Settings::GetInt(NumSceneKey);
}
void LevelLoader::SetNumScene(int value) {
    Engine::Settings::SetInt(NumSceneKey, value);
}

void LevelLoader::StartGame() {
    {
        Engine::SettingsStore::Batch batch(Engine::Settings::Store());
        if (NumLevel() == 0) SetNumLevel(1);
        if (NumScene() == 0) SetNumScene(1);
    }
    LoadScene();
}

int LevelLoader::SceneIndex(int numScene, int sceneCount) {
    if (sceneCount <= 0) return 0;
    // In 64 bits, so NumScene - 1 cannot overflow, and floored, so a counter below 1 (a foreign or
    // hand-edited settings file) still lands inside the list.
    int64_t remainder = (static_cast<int64_t>(numScene) - 1) % sceneCount;
    return static_cast<int>(remainder < 0 ? remainder + sceneCount : remainder);
}

void LevelLoader::LoadScene() {
    int count = static_cast<int>(NameScene.size());
    if (count == 0) {
        // An empty list would divide by zero below; nothing can be loaded.
        Engine::Log::Warning("LevelLoader: " + Path() +
                             " lists no scene in NameScene; no level can be loaded.");
        return;
    }
    int index = SceneIndex(NumScene(), count);
    Engine::Log::Info("Load Scene Number " + std::to_string(index) + "Level Number " +
                      std::to_string(NumLevel()));
    if (Engine::Runtime* runtime = Engine::Runtime::Current()) runtime->LoadScene(NameScene[index]);
}

int LevelLoader::Next(int counter) {
    return counter == std::numeric_limits<int>::max() ? counter : counter + 1;
}

void LevelLoader::LoadNextLevel() {
    {
        // One save for both counters, so a kill between them cannot leave them apart.
        Engine::SettingsStore::Batch batch(Engine::Settings::Store());
        SetNumLevel(Next(NumLevel()));
        SetNumScene(Next(NumScene()));
    }
    LoadScene();
}

void LevelLoader::RestartScene() {
    if (Engine::Runtime* runtime = Engine::Runtime::Current()) runtime->LoadScene(runtime->ActiveSceneName());
}
