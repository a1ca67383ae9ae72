/*
 * Turns live hierarchies and assets into JSON content. Every object below all the roots gets its
 * id before anything is written, so a reference can point to an object in a later root. The fields
 * themselves are written by WriteRecord, which comes back through the context's idOf for the id of
 * a referenced object.
 */
#include "engine/data/ContentWriter.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Asset.h"

#include <set>
#include <unordered_map>

namespace Engine {

using Json = nlohmann::json;

namespace {

class Writer {
public:
    explicit Writer(const std::vector<const SceneObject*>& roots) {
        for (const SceneObject* root : roots)
            CollectIds(*root);
        // The lambda holds this, so a Writer must not be copied or moved. An object outside the
        // given roots has no entry and gets an empty id, which WriteReference turns into null.
        _context.idOf = [this](const Object* object) -> std::string {
            auto it = _ids.find(object);
            return it == _ids.end() ? std::string() : it->second;
        };
    }

    // Leaves out what the reader assumes anyway: active, layer 0, enabled, empty lists. The
    // transform is always written.
    Json WriteObject(const SceneObject& object) {
        Json entry = Json::object();
        entry["id"] = _ids[&object];
        entry["name"] = object.Name();
        if (!object.ActiveSelf()) entry["active"] = false;
        if (object.Layer() != 0) entry["layer"] = object.Layer();
        const Transform& transform = object.GetTransform();
        bool rect = typeid(transform) != typeid(Transform);
        entry[rect ? "rectTransform" : "transform"] =
            WriteRecord(transform.Type(), static_cast<const Object*>(&transform), _context);
        Json components = Json::array();
        for (const auto& component : object.Components()) {
            // The transform has its own key, so it must not appear a second time among the
            // components.
            if (component.get() == &transform) continue;
            Json item{{"type", component->TypeName()}};
            if (!component->IsEnabled()) item["enabled"] = false;
            Json fields =
                WriteRecord(component->Type(), static_cast<const Object*>(component.get()), _context);
            if (!fields.empty()) item["fields"] = std::move(fields);
            components.push_back(std::move(item));
        }
        if (!components.empty()) entry["components"] = std::move(components);
        Json children = Json::array();
        for (const auto& child : object.Children())
            children.push_back(WriteObject(*child));
        if (!children.empty()) entry["children"] = std::move(children);
        return entry;
    }

private:
    // Keeps an object's own id if it is still free, else takes the next free "o1", "o2" and so on.
    // Parents come before children, and the first to hold an id keeps it.
    void CollectIds(const SceneObject& object) {
        std::string id = object.ContentId();
        if (id.empty() || !_used.insert(id).second) {
            do {
                id = std::string("o").append(std::to_string(++_next));
            } while (!_used.insert(id).second);
        }
        _ids[&object] = id;
        for (const auto& child : object.Children())
            CollectIds(*child);
    }

    WriteContext _context;
    std::unordered_map<const Object*, std::string> _ids;
    std::set<std::string> _used;
    int _next = 0;
};

} // namespace

Json ContentWriter::WriteObjects(const std::vector<const SceneObject*>& roots, const std::string& kind) {
    Writer writer(roots);
    Json objects = Json::array();
    for (const SceneObject* root : roots)
        objects.push_back(writer.WriteObject(*root));
    return Json{{"type", kind}, {"objects", std::move(objects)}};
}

Json ContentWriter::WriteAsset(const Asset& asset) {
    // No idOf is set here: an asset can refer to other assets by path, but a reference to a scene
    // object or component is written as null.
    WriteContext context;
    const TypeInfo& type = TypeRegistry::Ensure(typeid(asset));
    return Json{{"type", type.name},
                {"fields", WriteRecord(type, static_cast<const Object*>(&asset), context)}};
}

} // namespace Engine
