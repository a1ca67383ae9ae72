#pragma once
// Writes hierarchies back in the content format (objects without an id get one), so a scene read
// and written again is the same document.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Engine {

class Asset;
class SceneObject;

class ContentWriter {
public:
    /// {"type": kind, "objects": [...]}
    static nlohmann::json WriteObjects(const std::vector<const SceneObject*>& roots,
                                       const std::string& kind = "scene");
    /// {"type": "<asset type>", "fields": {...}}
    static nlohmann::json WriteAsset(const Asset& asset);
};

} // namespace Engine
