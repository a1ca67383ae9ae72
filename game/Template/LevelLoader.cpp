#include "Template/LevelLoader.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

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
    if (NumLevel() == 0) SetNumLevel(1);
    if (NumScene() == 0) SetNumScene(1);
    LoadScene();
}

int LevelLoader::SceneIndex(int numScene, int sceneCount) {
    if (numScene <= sceneCount) return numScene - 1;
    return (numScene - 1) % sceneCount;
}

void LevelLoader::LoadScene() {
    int count = static_cast<int>(NameScene.size());
    if (count == 0) {
        // An empty list would divide by zero below; nothing can be loaded.
        Engine::Log::Error("LevelLoader: " + Path() +
                           " lists no scene in NameScene; no level can be loaded.");
        return;
    }
    int index = SceneIndex(NumScene(), count);
    if (index < 0) {
        // A stored NumScene below 1 (a hand-edited or foreign settings file) would index before the list.
        Engine::Log::Error("LevelLoader: the stored NumScene " + std::to_string(NumScene()) +
                           " is below 1; loading the first scene.");
        index = 0;
    }
    Engine::Log::Info("Load Scene Number " + std::to_string(index) + "Level Number " +
                      std::to_string(NumLevel()));
    if (Engine::Runtime* runtime = Engine::Runtime::Current()) runtime->LoadScene(NameScene[index]);
}

void LevelLoader::LoadNextLevel() {
    SetNumLevel(NumLevel() + 1);
    SetNumScene(NumScene() + 1);
    LoadScene();
}

void LevelLoader::RestartScene() {
    if (Engine::Runtime* runtime = Engine::Runtime::Current()) runtime->LoadScene(runtime->ActiveSceneName());
}
