/*
 * Holds one record per registered type and answers lookups by type, dotted name or short name.
 * Registration objects fill the table through Ensure as the program starts. A record names its
 * base by type index and Base looks it up on each call, so a type may register before its base
 * does. FindMethod, FindField, AllFields and IsA follow that chain.
 */
#include "engine/core/TypeInfo.h"

#include <cxxabi.h>
#include <unordered_map>

namespace Engine {

namespace {
// Built on first use, because registrations in different source files run in no fixed order during
// static initialization. The unique_ptr keeps each record's address steady when the map rehashes,
// so pointers handed out stay good.
std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>>& Types() {
    static std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> types;
    return types;
}
} // namespace

std::string DottedTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, and free accepts the null it returns on
    // failure.
    std::free(demangled);
    // Types in anonymous namespaces (test probes) read as if they were not in one.
    for (size_t at; (at = name.find("(anonymous namespace)::")) != std::string::npos;)
        name.erase(at, 23);
    std::string dotted;
    dotted.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

TypeInfo& TypeRegistry::Ensure(const std::type_info& type) {
    auto& types = Types();
    auto it = types.find(type);
    if (it != types.end()) return *it->second;
    auto info = std::make_unique<TypeInfo>();
    info->type = type;
    info->name = DottedTypeName(type);
    // The short name is what follows the last dot outside any template arguments.
    size_t depth = 0, start = 0;
    // Dots inside angle brackets do not count: "A.B<C.D>" gives "B<C.D>".
    for (size_t i = 0; i < info->name.size(); ++i) {
        char c = info->name[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '.' && depth == 0)
            start = i + 1;
    }
    info->shortName = info->name.substr(start);
    TypeInfo& result = *info;
    types.emplace(type, std::move(info));
    return result;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& types = Types();
    auto it = types.find(type);
    return it == types.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::FindByName(std::string_view name) {
    const TypeInfo* byShortName = nullptr;
    int shortMatches = 0;
    for (auto& [key, info] : Types()) {
        // A full name wins at once, while short matches are counted to the end: with "X.Row" and
        // "Y.Row" registered, "Row" finds nothing.
        if (info->name == name) return info.get();
        if (info->shortName == name) {
            byShortName = info.get();
            ++shortMatches;
        }
    }
    return shortMatches == 1 ? byShortName : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> all;
    for (auto& [key, info] : Types())
        all.push_back(info.get());
    return all;
}

const TypeInfo* TypeInfo::Base() const {
    // Void marks a type with no base, and a type listed as its own base would make the chain walks
    // endless.
    if (baseType == type || baseType == typeid(void)) return nullptr;
    return TypeRegistry::Find(baseType);
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* info = this; info; info = info->Base()) {
        auto it = info->methods.find(methodName);
        if (it != info->methods.end()) return &it->second;
    }
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* info = this; info; info = info->Base()) {
        for (const FieldInfo& field : info->fields) {
            if (field.name == fieldName) return &field;
        }
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* info = this; info; info = info->Base())
        chain.push_back(info);
    std::vector<const FieldInfo*> all;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The pointers aim into each type's own vector, so they hold only until a field is added
        // to that type.
        for (const FieldInfo& field : (*it)->fields)
            all.push_back(&field);
    }
    return all;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* info = this; info; info = info->Base()) {
        // Comparing addresses is enough, as Ensure keeps one record per type.
        if (info == &other) return true;
    }
    return false;
}

} // namespace Engine
