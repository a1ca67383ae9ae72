#pragma once
// The level list: the level scenes by name, and the two stored counters that say which level the
// player has reached ("NumLevel") and where in the list the next scene is ("NumScene", from 1).
// The counters live only in the stored settings.
#include "engine/data/Asset.h"

#include <string>
#include <vector>

class LevelLoader : public Engine::Asset {
public:
    std::vector<std::string> NameScene;

    static void Describe(Engine::TypeBuilder<LevelLoader>& type);

    int NumLevel() const;
    void SetNumLevel(int value);
    int NumScene() const;
    void SetNumScene(int value);

    /// First load after boot: both counters start at 1.
    void StartGame();
    /// Loads the scene for the stored counters; the list repeats once it is exhausted.
    void LoadScene();
    void LoadNextLevel();
    /// Loads the active scene again.
    void RestartScene();
    /// Where NumScene lands in the list (the list starts over after its last scene).
    static int SceneIndex(int numScene, int sceneCount);
    /// The counter after one more level: it stops at the largest 32-bit value instead of wrapping.
    static int Next(int counter);
};
