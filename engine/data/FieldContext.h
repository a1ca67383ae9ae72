#pragma once
// What reading, writing and copying authored fields need from their surroundings: where errors
// go (naming the file, the object and the field), how ids and asset paths resolve, and how
// references inside a copied hierarchy map to the copies.
#include <functional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Engine {

class Object;

struct ReadContext {
    std::string file;
    std::string object; // path of the object being read, for messages
    std::string field;  // dotted field path within it
    /// An object or component by its id in the file; null when there is none.
    std::function<Object*(const std::string& id)> findById;
    /// An asset by path (loaded on first use); null, after an error, when it is missing.
    std::function<Object*(const std::string& path, std::string& error)> loadAsset;
    std::vector<std::string>* errors = nullptr;

    void Error(const std::string& message);
    bool HasErrors() const { return errors && !errors->empty(); }
};

struct WriteContext {
    /// The reference value for an object that is written in the same file ({"ref": ...}), or an
    /// empty string when it is not in the file.
    std::function<std::string(const Object*)> idOf;
};

struct CopyContext {
    /// Source objects and components of the copied hierarchy, to their copies.
    std::unordered_map<const Object*, Object*> remap;
    Object* Map(Object* source) const {
        auto it = remap.find(source);
        return it == remap.end() ? source : it->second;
    }
};

/// Sets the field path for the duration of a nested read, for error messages.
class FieldScope {
public:
    FieldScope(ReadContext& context, const std::string& part) : _context(context), _saved(context.field) {
        context.field = context.field.empty() ? part : context.field + part;
    }
    ~FieldScope() { _context.field = _saved; }

private:
    ReadContext& _context;
    std::string _saved;
};

} // namespace Engine
