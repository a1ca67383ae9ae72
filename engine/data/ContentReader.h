#pragma once
// Reads the objects of a scene or template file into detached hierarchies (nothing runs).
//
//   {"id": "shop", "name": "Shop", "active": false, "layer": 5,
//    "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//    "components": [{"type": "Velmora.Presenter.GUI.RootGUI", "id": "gui", "enabled": true,
//                    "fields": {"someField": 3}}],
//    "children": [ ... ]}
//
// An object may instead copy a template: {"id": "chair", "instance": "templates/Chair.json",
// "name": ..., "active": ..., "transform": ...}. UI objects use "rectTransform" instead of
// "transform". References in fields name ids of this file; assets are named by path.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

class ContentReader {
public:
    struct Result {
        std::vector<std::unique_ptr<SceneObject>> roots;
        std::vector<std::string> errors;
        bool Ok() const { return errors.empty(); }
    };

    /// The "objects" of a document; file names the document in messages.
    static Result ReadObjects(const nlohmann::json& document, const std::string& file);
    /// Parses a file; null (with an error naming the line) when it is not JSON.
    static nlohmann::json ParseFile(const std::string& fullPath, const std::string& file,
                                    std::vector<std::string>& errors);
    /// The same for text already read.
    static nlohmann::json ParseText(const std::string& text, const std::string& file,
                                    std::vector<std::string>& errors);
    /// How deep lists and objects nest in JSON text (strings skipped).
    static size_t NestingDepth(std::string_view text);

    /// Deepest JSON a content file may hold, and deepest hierarchy of objects (children and
    /// templates instancing templates together): deep enough for any authored file, shallow
    /// enough that every recursive walk stays far from the end of the stack.
    static constexpr size_t MaxJsonDepth = 256;
    /// Largest content file read (the largest shipped is well under a megabyte).
    static constexpr size_t MaxFileBytes = 16u << 20;
    static constexpr size_t MaxHierarchyDepth = 64;
};

} // namespace Engine
