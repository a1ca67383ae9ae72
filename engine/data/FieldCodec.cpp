/*
 * Moves field values between JSON and live records, and from one record to another. The three
 * record functions walk the fields of a type and hand each to its own read, write or copy
 * function. Problems while reading go to the context and do not stop the walk, so one bad field
 * does not hide the next. References are the involved part: they are resolved by id or asset path,
 * and what WriteReference gives for a target uses the same forms.
 */
#include "engine/data/FieldCodec.h"

#include "engine/core/TypeInfo.h"
#include "engine/data/Assets.h"
#include "engine/data/Template.h"

#include <cctype>

namespace Engine {

const TypeInfo* FindRegisteredType(const std::type_info& type) {
    return TypeRegistry::Find(type);
}

// For messages. A type that is not registered still gets a readable name, made from its C++ type.
std::string TypeDisplayName(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Find(type)) return info->name;
    return DottedTypeName(type);
}

// Carries its article so that it fits after "found". The JSON 3 is "a whole number", 3.0 is "a
// number".
std::string JsonKindName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "a whole number";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    default:
        return "something else";
    }
}

// Stores the normalized form of a path. An empty text is allowed and clears the field; a path that
// NormalizePath refuses is reported and leaves the old value in place.
void ReadContentPath(std::string& out, const Json& value, ReadContext& context) {
    if (!value.is_string()) return context.Error("expected a file path, found " + JsonKindName(value));
    std::string text = value.get<std::string>();
    if (text.empty()) {
        out.clear();
        return;
    }
    std::string normalized, problem;
    if (!Assets::NormalizePath(text, normalized, problem)) return context.Error(problem);
    out = normalized;
}

namespace Detail {
// Fills out with exactly count numbers. On false, out may already hold the first few, so callers
// read into a local array and assign only on success.
bool ReadFloats(const Json& value, float* out, size_t count, ReadContext& context, const char* what) {
    if (!value.is_array() || value.size() != count) {
        context.Error(std::string("expected ") + what + " as a list of " + std::to_string(count) +
                      " numbers, found " + JsonKindName(value) +
                      (value.is_array() ? " of " + std::to_string(value.size()) : std::string()));
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            context.Error(std::string("expected ") + what + ": item " + std::to_string(i) +
                          " is not a number");
            return false;
        }
        double number = value[i].get<double>();
        // Casting a double beyond float's range is undefined, so a value such as 1e39 is refused
        // first. The test is written as a negated <= so that NaN, for which every comparison is
        // false, is refused as well.
        if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            context.Error(std::string("expected ") + what + ": item " + std::to_string(i) + " (" +
                          value[i].dump() + ") is too large for a float");
            return false;
        }
        out[i] = static_cast<float>(number);
    }
    return true;
}
} // namespace Detail

void FieldCodec<Color>::Read(Color& out, const Json& value, ReadContext& context) {
    if (value.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string text = value.get<std::string>();
        bool valid = !text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9);
        // Every digit is checked because stoi would throw on "G1" and quietly read "1G" as 1.
        for (size_t i = 1; valid && i < text.size(); ++i)
            valid = std::isxdigit(static_cast<unsigned char>(text[i]));
        if (!valid)
            return context.Error("expected a colour as \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], found \"" +
                                 text + "\"");
        // Two hex digits to a value from 0 to 1: in "#FF8000", channel(3) reads "80", which is 128
        // / 255, about 0.5.
        auto channel = [&](size_t at) {
            return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        out = Color(channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f);
        return;
    }
    if (value.is_array() && value.size() == 3) {
        float rgb[3];
        if (Detail::ReadFloats(value, rgb, 3, context, "Color")) out = Color(rgb[0], rgb[1], rgb[2], 1.0f);
        return;
    }
    // Every other shape ends up here, so its message asks for four numbers. Numbers in lists are
    // taken as given, not limited to 0 to 1.
    float rgba[4];
    if (Detail::ReadFloats(value, rgba, 4, context, "Color")) out = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Reads only the keys that are present; other fields keep their values. The record must really be
// of the given type, since a void pointer cannot be checked.
void ReadRecord(const TypeInfo& type, void* record, const Json& value, ReadContext& context) {
    if (!value.is_object())
        return context.Error("expected " + type.name + " as an object of fields, found " +
                             JsonKindName(value));
    for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldInfo* field = type.FindField(it.key());
        // The dot is added only when a field path has already begun, so a top-level field does not
        // start with one. The scope covers the error for an unknown field too.
        FieldScope scope(context, (context.field.empty() ? "" : ".") + it.key());
        if (!field) {
            std::string known;
            for (const FieldInfo* f : type.AllFields())
                known += (known.empty() ? "" : ", ") + f->name;
            context.Error("unknown field of " + type.name +
                          (known.empty() ? " (it has none)" : " (known: " + known + ")"));
            continue;
        }
        field->read(record, it.value(), context);
    }
}

// Writes every field, including those still at their defaults.
Json WriteRecord(const TypeInfo& type, const void* record, WriteContext& context) {
    Json fields = Json::object();
    for (const FieldInfo* field : type.AllFields())
        fields[field->name] = field->write(record, context);
    return fields;
}

// Both records must be of this type; each field decides for itself how it is copied, with the
// context at hand for references.
void CopyRecord(const TypeInfo& type, const void* from, void* to, CopyContext& context) {
    for (const FieldInfo* field : type.AllFields())
        field->copy(from, to, context);
}

namespace {

// Loads the asset and checks that it suits the field. The test is isWanted; the wanted type serves
// only for the message. A template still being read has no root yet, so only a field that accepts
// the template itself can refer to it.
Object* LoadAssetReference(const std::string& path, ReadContext& context, const std::type_info& wanted,
                           const std::function<bool(Object*)>& isWanted) {
    if (!context.loadAsset) {
        context.Error("asset \"" + path + "\" cannot be loaded here");
        return nullptr;
    }
    std::string error;
    Object* asset = context.loadAsset(path, error);
    if (!asset) {
        context.Error("missing asset \"" + path + "\"" + (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    if (!isWanted(asset)) {
        // A template stands for its root object, or for a component on that root.
        if (auto* source = dynamic_cast<Template*>(asset); source && source->Root()) {
            SceneObject* root = source->Root();
            if (isWanted(root)) return root;
            // The first component that fits wins, so a template with two of the same kind always
            // stands for the earlier one.
            for (const auto& component : root->Components()) {
                if (isWanted(component.get())) return component.get();
            }
        }
        context.Error("asset \"" + path + "\" is a " + TypeDisplayName(typeid(*asset)) + ", not a " +
                      TypeDisplayName(wanted));
        return nullptr;
    }
    return asset;
}

} // namespace

// Accepts an asset path as plain text or as {"asset": path}, or {"ref": id} with an optional
// "component" name and "index". An id may belong to an object or directly to a component. Returns
// null after reporting an error when nothing fits.
Object* ResolveReference(const Json& value, ReadContext& context, const std::type_info& wanted,
                         bool wantsSceneObject, const std::function<bool(Object*)>& isWanted,
                         const std::string& wantedName) {
    std::string wantedLabel = wantedName.empty() ? TypeDisplayName(wanted) : wantedName;
    if (value.is_string()) return LoadAssetReference(value.get<std::string>(), context, wanted, isWanted);
    if (value.is_object() && value.contains("asset") && value["asset"].is_string()) {
        return LoadAssetReference(value["asset"].get<std::string>(), context, wanted, isWanted);
    }
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) {
        context.Error("expected a reference {\"ref\": \"id\"} (or an asset path) to a " +
                      TypeDisplayName(wanted) + ", found " + JsonKindName(value));
        return nullptr;
    }
    std::string id = value["ref"].get<std::string>();
    Object* found = context.findById ? context.findById(id) : nullptr;
    if (!found) {
        context.Error("dangling reference: no object or component has the id \"" + id + "\" in this file");
        return nullptr;
    }
    if (auto* component = dynamic_cast<Component*>(found)) {
        // A field that wants an object also takes the id of a component and gets the object that
        // component sits on.
        if (wantsSceneObject) return &component->GetSceneObject();
        if (isWanted(component)) return component;
        context.Error("\"" + id + "\" is a " + component->TypeName() + ", not a " + TypeDisplayName(wanted));
        return nullptr;
    }
    auto* object = dynamic_cast<SceneObject*>(found);
    if (!object) {
        context.Error("\"" + id + "\" is not a scene object or component");
        return nullptr;
    }
    if (wantsSceneObject) return object;

    std::string componentName = value.contains("component") && value["component"].is_string()
                                    ? value["component"].get<std::string>()
                                    : std::string();
    // A negative or fractional index is not an unsigned number and counts as 0, the first match.
    size_t index =
        value.contains("index") && value["index"].is_number_unsigned() ? value["index"].get<size_t>() : 0;
    size_t seen = 0;
    for (const auto& component : object->Components()) {
        if (!isWanted(component.get())) continue;
        if (!componentName.empty() && component->TypeName() != componentName &&
            component->Type().shortName != componentName) {
            continue;
        }
        // Only components that pass both tests are counted. With Door, Lamp, Door on the object,
        // component "Door" and index 1 give the last one. The name may be the full type name or
        // the short one.
        if (seen++ == index) return component.get();
    }
    context.Error("object \"" + id + "\" has no " + (componentName.empty() ? wantedLabel : componentName) +
                  (index > 0 ? " number " + std::to_string(index) : std::string()));
    return nullptr;
}

// Assets become their path, objects {"ref": id}, and components the id of their owner plus type
// name and index. A target without an id is written as null, as is a null target.
Json WriteReference(const Object* target, WriteContext& context) {
    if (!target) return nullptr;
    if (auto* asset = dynamic_cast<const Asset*>(target)) return asset->Path();
    if (auto* object = dynamic_cast<const SceneObject*>(target)) {
        std::string id = context.idOf ? context.idOf(object) : std::string();
        return id.empty() ? Json(nullptr) : Json{{"ref", id}};
    }
    if (auto* component = dynamic_cast<const Component*>(target)) {
        const SceneObject& owner = component->GetSceneObject();
        std::string id = context.idOf ? context.idOf(&owner) : std::string();
        if (id.empty()) return nullptr;
        // Counts the earlier components of exactly the same type, which matches how
        // ResolveReference counts when given a full type name. Index 0 is left out because it is
        // the default there.
        size_t index = 0;
        for (const auto& other : owner.Components()) {
            if (other.get() == component) break;
            if (const auto& same = *other; typeid(same) == typeid(*component)) ++index;
        }
        Json ref{{"ref", id}, {"component", component->TypeName()}};
        if (index > 0) ref["index"] = index;
        return ref;
    }
    return nullptr;
}

void FieldCodec<ListenerList>::Read(ListenerList& out, const Json& value, ReadContext& context) {
    if (!value.is_array()) return context.Error("expected a list of listeners, found " + JsonKindName(value));
    // Filled aside and moved in at the end: a value that is not a list leaves the field alone,
    // while a bad entry is reported and dropped and the others are kept.
    ListenerList list;
    for (size_t i = 0; i < value.size(); ++i) {
        FieldScope scope(context, std::string("[").append(std::to_string(i)) + "]");
        const Json& entry = value[i];
        if (!entry.is_object() || !entry.contains("target") || !entry.contains("method") ||
            !entry["method"].is_string()) {
            context.Error("expected {\"target\": {\"ref\": \"id\"}, \"method\": \"Name\"}");
            continue;
        }
        std::string method = entry["method"].get<std::string>();
        // Serves as the isWanted test, so a target naming a whole object picks its first component
        // that has the method. The method must also be callable, not just known.
        auto hasMethod = [&](Object* candidate) {
            auto* component = dynamic_cast<Component*>(candidate);
            return component && component->Type().FindMethod(method) &&
                   component->Type().FindMethod(method)->call;
        };
        Object* target = ResolveReference(entry["target"], context, typeid(Component), false, hasMethod,
                                          "component with a method named \"" + method + "\"");
        if (target) list.AddAuthored(target, method);
    }
    out = std::move(list);
}

Json FieldCodec<ListenerList>::Write(const ListenerList& value, WriteContext& context) {
    Json array = Json::array();
    // Covers the authored listeners only, in their order.
    for (const AuthoredListener& listener : value.Authored()) {
        array.push_back(
            Json{{"target", WriteReference(listener.target.Get(), context)}, {"method", listener.method}});
    }
    return array;
}

void FieldCodec<ListenerList>::Copy(const ListenerList& from, ListenerList& to, CopyContext& context) {
    ListenerList copy;
    for (const AuthoredListener& listener : from.Authored()) {
        Object* target = listener.target.Get();
        // Map gives the object to use in the copy for each target. A listener without a target is
        // kept with null, so the copy has as many entries in the same order.
        copy.AddAuthored(target ? context.Map(target) : nullptr, listener.method);
    }
    to = std::move(copy);
}

} // namespace Engine
