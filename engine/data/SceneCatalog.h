#pragma once
// The game's scene list, from content/game.json:
//   {"bootScene": "Boot", "scenes": ["Boot", "Level1", "Level2"]}
// A scene named N is the file scenes/N.json. Only listed names load.
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Scene;
class Runtime;

class SceneCatalog {
public:
    /// Reads game.json from the content folder; false (after logging why) when it cannot.
    bool Load(std::vector<std::string>* errors = nullptr);
    const std::string& BootScene() const { return _bootScene; }
    const std::vector<std::string>& Scenes() const { return _scenes; }
    bool Contains(const std::string& name) const;

    /// Builds the named scene without running it; null after logging the errors.
    std::unique_ptr<Scene> Build(const std::string& name, std::vector<std::string>* errors = nullptr) const;
    /// Makes the runtime load scenes from this catalog.
    void Attach(Runtime& runtime) const;

    static std::string ScenePath(const std::string& name) { return "scenes/" + name + ".json"; }

private:
    std::string _bootScene;
    std::vector<std::string> _scenes;
};

} // namespace Engine
