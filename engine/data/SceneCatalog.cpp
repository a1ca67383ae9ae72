/*
 * Reads the list of scene names from game.json and builds a Scene from the file of a listed name.
 * Load fills the name list and boot scene that Contains and Build rely on, so it has to run before
 * them, and before Attach, which takes a snapshot. Load and Build gather their errors locally,
 * then either append them to the caller's vector or log them.
 */
#include "engine/data/SceneCatalog.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Assets.h"
#include "engine/data/ContentReader.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <cctype>

namespace Engine {

namespace {
// Names become part of a file path in ScenePath. Allowing only these characters keeps separators
// and dots out, so "../Boot" is refused.
bool IsSafeSceneName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // The cast is needed because isalnum is undefined for negative char values.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ';
    });
}
} // namespace

bool SceneCatalog::Load(std::vector<std::string>* errorsOut) {
    std::vector<std::string> errors;
    nlohmann::json document = ContentReader::ParseFile(Assets::FullPath("game.json"), "game.json", errors);
    if (errors.empty()) {
        if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_array()) {
            errors.emplace_back("game.json: needs \"scenes\", a list of scene names");
        } else {
            // The old list is dropped only after the file has parsed and has the expected shape;
            // before that, a failure keeps the earlier catalog.
            _scenes.clear();
            for (const auto& entry : document["scenes"]) {
                if (!entry.is_string() || !IsSafeSceneName(entry.get<std::string>())) {
                    errors.push_back(
                        "game.json: scene names are texts of letters, digits, '_', '-' and spaces; found " +
                        entry.dump());
                    // Goes on to the next entry so that one run reports every bad name; Load still
                    // returns false.
                    continue;
                }
                _scenes.push_back(entry.get<std::string>());
            }
            // Without a text under bootScene, the first accepted scene is used: ["A", "B"] boots
            // "A".
            _bootScene = document.contains("bootScene") && document["bootScene"].is_string()
                             ? document["bootScene"].get<std::string>()
                             : (_scenes.empty() ? "" : _scenes.front());
            // This also catches an empty list, where the boot name is empty and cannot be found.
            if (!Contains(_bootScene))
                errors.push_back("game.json: the boot scene \"" + _bootScene + "\" is not in the scene list");
        }
    }
    bool ok = errors.empty();
    if (errorsOut) {
        errorsOut->insert(errorsOut->end(), errors.begin(), errors.end());
    } else {
        for (const std::string& error : errors)
            Log::Error(error);
    }
    return ok;
}

bool SceneCatalog::Contains(const std::string& name) const {
    return std::find(_scenes.begin(), _scenes.end(), name) != _scenes.end();
}

std::unique_ptr<Scene> SceneCatalog::Build(const std::string& name,
                                           std::vector<std::string>* errorsOut) const {
    std::vector<std::string> errors;
    std::unique_ptr<Scene> scene;
    if (!IsSafeSceneName(name)) {
        errors.push_back("LoadScene: \"" + name +
                         "\" is not a scene name (letters, digits, '_', '-' and spaces only)");
    } else if (!Contains(name)) {
        errors.push_back("LoadScene: there is no scene named \"" + name + "\" in game.json");
    } else {
        std::string path = ScenePath(name);
        nlohmann::json document = ContentReader::ParseFile(Assets::FullPath(path), path, errors);
        if (errors.empty()) {
            ContentReader::Result result = ContentReader::ReadObjects(document, path);
            errors = std::move(result.errors);
            // Roots are moved into a scene only if the whole file was read without errors, so a
            // partly built scene is not returned.
            if (errors.empty()) {
                scene = std::make_unique<Scene>(name);
                for (auto& root : result.roots)
                    scene->Add(std::move(root));
            }
        }
    }
    if (errorsOut) {
        errorsOut->insert(errorsOut->end(), errors.begin(), errors.end());
    } else {
        for (const std::string& error : errors)
            Log::Error(error);
    }
    return errors.empty() ? std::move(scene) : nullptr;
}

void SceneCatalog::Attach(Runtime& runtime) const {
    // The lambda holds its own copy of the catalog, so it stays valid after this object is gone
    // but does not see a later Load. Build gets no error vector here, so problems go to the log.
    runtime.SetSceneBuilder([catalog = *this](const std::string& name) { return catalog.Build(name); });
}

} // namespace Engine
