/*
 * Turns JSON content into detached object hierarchies in two passes. The first walks the document,
 * builds objects and components, claims ids and queues every set of fields; the second decodes the
 * queue, so a reference may name an id that appears further down. Errors are gathered while the
 * walk goes on, so one run can report many, and a single error empties the result. File text is
 * checked for nesting depth before it is parsed, since the later steps recurse.
 */
#include "engine/data/ContentReader.h"

#include "engine/services/InputFile.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Assets.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Template.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace Engine {

using Json = nlohmann::json;

namespace {

// Keys a plain object may have; others are reported, so a misspelt key does not pass unnoticed.
const std::set<std::string> ObjectKeys = {
    "id", "name", "active", "layer", "transform", "rectTransform", "components", "children", "instance"};
// An instance has no "components" or "children" of its own: those come from the template it
// copies.
const std::set<std::string> InstanceKeys = {"id",        "name",          "active",  "layer",
                                            "transform", "rectTransform", "instance"};
const std::set<std::string> ComponentKeys = {"type", "id", "enabled", "fields"};

// State for reading one document. The id map and the queue hold raw pointers to objects owned by
// the hierarchies, and the queue also points into the JSON, so both must outlive ReadFields.
// ReadObject returns null only before it has claimed an id or queued fields, so neither holds a
// pointer to an object dropped that way.
class Reader {
public:
    Reader(std::string file, ContentReader::Result& result) : _file(std::move(file)), _result(result) {}

    void ReadAll(const Json& document) {
        if (!document.is_object()) return Error("", "the file must hold a JSON object");
        if (!document.contains("objects")) return Error("", "missing \"objects\"");
        const Json& objects = document["objects"];
        if (!objects.is_array()) return Error("", "\"objects\" must be a list");
        for (size_t i = 0; i < objects.size(); ++i) {
            std::unique_ptr<SceneObject> root =
                ReadObject(objects[i], "", "objects[" + std::to_string(i) + "]", 1);
            if (root) _result.roots.push_back(std::move(root));
        }
        // Must stay after the loop: references may point from one root to another that comes later
        // in the list.
        ReadFields();
    }

private:
    // One set of fields waiting for the second pass. The object path and the prefix (the transform
    // key or the component's short type name) are kept only so that messages can say where a bad
    // value stands.
    struct PendingFields {
        Object* target;
        const TypeInfo* type;
        const Json* fields;
        std::string objectPath;
        std::string prefix;
    };

    // With file "a.json" and object "Shop/Door" the line reads: a.json: object 'Shop/Door':
    // message. An empty object name leaves that middle part out.
    void Error(const std::string& object, const std::string& message) {
        _result.errors.push_back(_file + (object.empty() ? "" : ": object '" + object + "'") + ": " +
                                 message);
    }

    // Ids are unique across the whole file, objects and components together. On a duplicate,
    // emplace leaves the first owner in place and the caller is told false. Ids inside an
    // instanced template are not entered here, so this file can refer to the instance's own id but
    // not to ids within the template.
    bool ClaimId(const Json& value, const std::string& where, Object* target) {
        if (!value.is_string() || value.get<std::string>().empty()) {
            Error(where, "\"id\" must be a non-empty text");
            return false;
        }
        std::string id = value.get<std::string>();
        if (!_ids.emplace(id, target).second) {
            Error(where, "duplicate id \"" + id + "\"");
            return false;
        }
        return true;
    }

    // Shared by plain objects and instances. A missing or refused setting leaves the object as it
    // was, which for an instance means as the template has it.
    void ReadCommon(const Json& entry, SceneObject& object, const std::string& path) {
        if (entry.contains("active")) {
            if (entry["active"].is_boolean())
                object.SetActive(entry["active"].get<bool>());
            else
                Error(path, "\"active\" must be true or false");
        }
        if (entry.contains("layer")) {
            const Json& layer = entry["layer"];
            if (layer.is_number_integer() && layer.get<int>() >= 0 && layer.get<int>() <= 31)
                object.SetLayer(layer.get<int>());
            else
                Error(path, "\"layer\" must be a whole number from 0 to 31");
        }
        for (const char* key : {"transform", "rectTransform"}) {
            if (!entry.contains(key)) continue;
            const Json& fields = entry[key];
            if (!fields.is_object()) {
                Error(path, std::string("\"") + key + "\" must be an object of fields");
                continue;
            }
            Transform& transform = object.GetTransform();
            // The type is taken from the transform the object really has, not from the key. Only
            // the fields present in the JSON are read later, so an instance can override its
            // position and keep the rotation of the template.
            _pending.push_back({&transform, &transform.Type(), &fields, path, key});
        }
    }

    // Builds the transform for an object with "rectTransform"; null means the entry asks for no
    // special one or it could not be made. Giving both keys is reported, but reading goes on to
    // find further errors.
    std::unique_ptr<Transform> MakeTransform(const Json& entry, const std::string& path) {
        if (!entry.contains("rectTransform")) return nullptr;
        if (entry.contains("transform"))
            Error(path, "give either \"transform\" or \"rectTransform\", not both");
        // Looked up by name at run time, so this code needs no header from the user-interface
        // module and still builds without it.
        const TypeInfo* rect = TypeRegistry::FindByName("Engine.RectTransform");
        if (!rect || !rect->create) {
            Error(path, "\"rectTransform\" needs the user-interface module, which is not in this build");
            return nullptr;
        }
        std::unique_ptr<Object> created = rect->create();
        auto* transform = dynamic_cast<Transform*>(created.get());
        if (!transform) return nullptr;
        // Ownership is let go only after the cast has succeeded; on the early return above,
        // created still frees the object.
        created.release();
        return std::unique_ptr<Transform>(transform);
    }

    // Counts levels, the object itself included: a lone object is 1, a parent with one child is 2.
    static size_t Height(const SceneObject& object) {
        size_t tallest = 0;
        for (const auto& child : object.Children())
            tallest = std::max(tallest, Height(*child));
        return tallest + 1;
    }

    // Copies the template named by the entry. Returns null, with the reason logged as an error of
    // this file, when the template is missing, is another kind of asset, is part of a cycle or
    // would nest too deep. The id, active state, layer and transform are applied afterwards by
    // ReadObject.
    std::unique_ptr<SceneObject> ReadInstance(const Json& entry, const std::string& where, size_t depth) {
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (!InstanceKeys.count(it.key()))
                Error(where,
                      "an instance takes no \"" + it.key() + "\" (only id, name, active, layer, transform)");
        }
        if (!entry["instance"].is_string()) {
            Error(where, "\"instance\" must be the path of a template");
            return nullptr;
        }
        std::string path = entry["instance"].get<std::string>();
        std::vector<std::string> errors;
        auto* source = dynamic_cast<Template*>(Assets::Load(path, &errors));
        // Errors of the template's own file are repeated under this object, so the message shows
        // which instance led to them.
        for (const std::string& error : errors)
            Error(where, error);
        // A template without a root is still being read further up the call chain, so placing a
        // copy here would make it contain itself.
        if (source && !source->Root()) {
            Error(where, "a cycle of templates: " + Assets::LoadingChain() + " -> " + path);
            return nullptr;
        }
        if (!source) {
            if (errors.empty()) Error(where, "\"" + path + "\" is not a template");
            return nullptr;
        }
        // The template's root takes the place of this entry, hence the minus one. At depth 60 a
        // template of height 5 reaches 60 - 1 + 5 = 64 and fits; height 6 reaches 65 and is
        // refused.
        if (depth - 1 + Height(*source->Root()) > ContentReader::MaxHierarchyDepth) {
            Error(where, "the template \"" + path + "\" placed here nests objects deeper than " +
                             std::to_string(ContentReader::MaxHierarchyDepth) + " levels");
            return nullptr;
        }
        // The loaded template is shared by all its users, so changes are made to a clone and never
        // to the template.
        std::unique_ptr<SceneObject> object = CloneHierarchy(*source->Root(), &_result.errors);
        if (entry.contains("name") && entry["name"].is_string())
            object->SetName(entry["name"].get<std::string>());
        return object;
    }

    // Reads one entry and, through itself, its children; roots start at depth 1. A null result
    // means the entry gave no object at all, while smaller mistakes are reported and the object is
    // still returned so that its children are checked too.
    std::unique_ptr<SceneObject> ReadObject(const Json& entry, const std::string& parentPath,
                                            const std::string& where, size_t depth) {
        if (!entry.is_object()) {
            Error(parentPath.empty() ? where : parentPath,
                  "expected an object, found " + JsonKindName(entry));
            return nullptr;
        }
        std::string name = "Object";
        if (entry.contains("name")) {
            if (entry["name"].is_string())
                name = entry["name"].get<std::string>();
            else
                Error(where, "\"name\" must be a text");
        }
        // The names from the root down, used for messages. An instance without a "name" shows up
        // here as "Object", although the object itself keeps the name from the template.
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;

        std::unique_ptr<SceneObject> object;
        if (entry.contains("instance")) {
            object = ReadInstance(entry, path, depth);
            if (!object) return nullptr;
        } else {
            for (auto it = entry.begin(); it != entry.end(); ++it) {
                if (!ObjectKeys.count(it.key())) Error(path, "unknown key \"" + it.key() + "\"");
            }
            object = std::make_unique<SceneObject>(name, MakeTransform(entry, path));
        }
        // The content id is set only once the claim succeeds, so a refused or duplicate id never
        // lands on the object.
        if (entry.contains("id") && ClaimId(entry["id"], path, object.get()))
            object->SetContentId(entry["id"].get<std::string>());
        ReadCommon(entry, *object, path);

        if (entry.contains("components")) {
            const Json& components = entry["components"];
            if (!components.is_array())
                Error(path, "\"components\" must be a list");
            else
                for (size_t i = 0; i < components.size(); ++i)
                    ReadComponent(components[i], *object, path, i);
        }
        if (entry.contains("children")) {
            const Json& children = entry["children"];
            if (!children.is_array()) {
                Error(path, "\"children\" must be a list");
            } else {
                // Stops before going down, which also bounds this recursion. An object at level 64
                // may exist and may have an empty list, but not children.
                if (!children.empty() && depth >= ContentReader::MaxHierarchyDepth) {
                    Error(path, "children nest deeper than " +
                                    std::to_string(ContentReader::MaxHierarchyDepth) + " levels");
                    return object;
                }
                for (size_t i = 0; i < children.size(); ++i) {
                    auto child = ReadObject(children[i], path, path + "/children[" + std::to_string(i) + "]",
                                            depth + 1);
                    if (child) object->AdoptChild(std::move(child));
                }
            }
        }
        return object;
    }

    // Creates one component, attaches it and queues its fields. The checks run before creation, so
    // an unknown type is reported and leaves nothing behind.
    void ReadComponent(const Json& entry, SceneObject& object, const std::string& path, size_t index) {
        std::string where = path + "' component " + std::to_string(index) + " '";
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Error(path, "component " + std::to_string(index) + " needs a \"type\"");
            return;
        }
        std::string typeName = entry["type"].get<std::string>();
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (!ComponentKeys.count(it.key())) Error(path, typeName + ": unknown key \"" + it.key() + "\"");
        }
        const TypeInfo* type = TypeRegistry::FindByName(typeName);
        const TypeInfo* componentBase = TypeRegistry::Find(typeid(Component));
        // Registered is not enough: the registry also knows types that are not components, such as
        // data assets, so descent from Component is checked.
        if (!type || !componentBase || !type->IsA(*componentBase)) {
            Error(path, "unknown component type \"" + typeName + "\"");
            return;
        }
        // The plain Transform is set through the "transform" key, not listed as a component, and a
        // type without a create function cannot be built from content.
        if (type->type == typeid(Transform) || !type->create) {
            Error(path, "\"" + typeName + "\" cannot be added as a component");
            return;
        }
        std::unique_ptr<Object> created = type->create();
        auto* component = dynamic_cast<Component*>(created.get());
        if (!component) return;
        created.release();
        if (entry.contains("enabled")) {
            if (entry["enabled"].is_boolean())
                component->SetEnabled(entry["enabled"].get<bool>());
            else
                Error(path, typeName + ": \"enabled\" must be true or false");
        }
        object.AddComponent(std::unique_ptr<Component>(component));
        if (entry.contains("id")) ClaimId(entry["id"], path, component);
        if (entry.contains("fields")) {
            if (!entry["fields"].is_object())
                Error(path, typeName + ": \"fields\" must be an object");
            else
                _pending.push_back({component, type, &entry["fields"], path, type->shortName});
        }
    }

    // References resolve once every object and component of the file exists.
    void ReadFields() {
        // Runs the second pass in the order the fields were queued: an object's transform, its
        // components, then its children. A bad field is reported and the next is read.
        for (const PendingFields& pending : _pending) {
            ReadContext context;
            context.file = _file;
            context.object = pending.objectPath;
            context.errors = &_result.errors;
            context.findById = [this](const std::string& id) -> Object* {
                auto it = _ids.find(id);
                return it == _ids.end() ? nullptr : it->second;
            };
            // Loading may give several errors, but the codec reports one message per reference, so
            // they are joined into one text: "first; second".
            context.loadAsset = [](const std::string& path, std::string& error) -> Object* {
                std::vector<std::string> errors;
                Asset* asset = Assets::Load(path, &errors);
                for (const std::string& e : errors)
                    error += (error.empty() ? "" : "; ") + e;
                return asset;
            };
            FieldScope scope(context, pending.prefix);
            // Goes to void* from Object*, the form ContentWriter uses as well. Field readers get
            // only a bare address, so passing a pointer to a derived type here could shift it
            // where there are several bases.
            ReadRecord(*pending.type, static_cast<void*>(pending.target), *pending.fields, context);
        }
    }

    std::string _file;
    ContentReader::Result& _result;
    std::unordered_map<std::string, Object*> _ids;
    std::vector<PendingFields> _pending;
};

} // namespace

ContentReader::Result ContentReader::ReadObjects(const Json& document, const std::string& file) {
    Result result;
    Reader reader(file, result);
    reader.ReadAll(document);
    if (!result.errors.empty()) result.roots.clear(); // a bad file is refused whole
    return result;
}

// A file holding just the JSON word null also gives null, without an error, so callers must look
// at errors and not at the value to tell whether reading failed.
Json ContentReader::ParseFile(const std::string& fullPath, const std::string& file,
                              std::vector<std::string>& errors) {
    // Only a regular file of bounded size: a pipe or device in the content folder must not hang
    // the game or fill its memory.
    std::string text, problem;
    InputFile::Failure failure = InputFile::Failure::None;
    if (!InputFile::Read(fullPath, MaxFileBytes, text, problem, &failure)) {
        // The problem text from InputFile continues the sentence "the file ...", while a file that
        // cannot be opened gets a fixed message.
        errors.push_back(file + (failure == InputFile::Failure::CannotOpen ? ": cannot open the file"
                                                                           : ": the file " + problem));
        return nullptr;
    }
    return ParseText(text, file, errors);
}

// A single pass without recursion, so it can measure text too deep to parse. For {"a": [1, "]"]}
// it gives 2, as the bracket in the string is not counted. It does not check that brackets match;
// surplus closing ones are ignored so that depth cannot wrap below zero.
size_t ContentReader::NestingDepth(std::string_view text) {
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

Json ContentReader::ParseText(const std::string& text, const std::string& file,
                              std::vector<std::string>& errors) {
    // Checked before parsing: the parsed tree and everything that walks it recurse per level.
    if (size_t depth = NestingDepth(text); depth > MaxJsonDepth) {
        errors.push_back(file + ": nested " + std::to_string(depth) +
                         " levels deep; content files nest at most " + std::to_string(MaxJsonDepth));
        return nullptr;
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& error) {
        // The message carries the line and column (or, for a number too large, its text).
        errors.push_back(file + ": not valid JSON: " + error.what());
        return nullptr;
    }
}

} // namespace Engine
