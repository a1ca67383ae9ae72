#pragma once
// Checks every file of the content folder: game.json, every scene (listed or not) and every
// template and asset. Returns one line per problem, naming the file, object and field. Rules
// that know what the content means to the game are added by the game (AddRule) and run over the
// files that loaded.
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Asset;
class SceneCatalog;
class SceneObject;

class ContentValidator {
public:
    struct File {
        /// Content path, e.g. "scenes/Level1.json".
        std::string path;
        /// Scenes and templates: the top objects (a template has one).
        std::vector<const SceneObject*> roots;
        /// Templates and data assets; null for scenes.
        const Asset* asset = nullptr;
    };
    struct Context {
        const SceneCatalog& catalog;
        /// Every file that loaded without error, in path order.
        std::vector<File> files;
    };
    using Rule = std::function<void(const Context& context, std::vector<std::string>& problems)>;

    static std::vector<std::string> ValidateAll();
    /// Rules run in the order they were added, after every file has been read.
    static void AddRule(Rule rule);
};

} // namespace Engine
