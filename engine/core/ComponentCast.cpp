/*
 * Hands out the row and column numbers of the cast table in order of first request, and keeps the
 * table itself in one function-local static.
 */
#include "engine/core/ComponentCast.h"

#include "engine/core/Component.h"

#include <typeindex>
#include <unordered_map>

namespace Engine {

namespace {
struct CastTables {
    std::unordered_map<std::type_index, uint32_t> concreteIds;
    std::vector<std::vector<int32_t>> rows; // rows[wanted][concrete]: offset, Unknown or NoMatch
};
CastTables& Tables() {
    static CastTables tables;
    return tables;
}
} // namespace

uint32_t ComponentCast::NextWantedId() {
    CastTables& tables = Tables();
    tables.rows.emplace_back();
    return static_cast<uint32_t>(tables.rows.size() - 1);
}

uint32_t ComponentCast::ConcreteId(const std::type_info& type) {
    auto& ids = Tables().concreteIds;
    // Ids start at 1 because 0 marks a component not yet asked. For a type already present emplace
    // inserts nothing, and the old id comes back.
    auto [it, added] = ids.emplace(type, static_cast<uint32_t>(ids.size() + 1));
    return it->second;
}

uint32_t ComponentCast::ConcreteIdOf(const Component& component) {
    if (component._castId == 0) component._castId = ConcreteId(typeid(component));
    return component._castId;
}

std::vector<int32_t>& ComponentCast::Row(uint32_t wanted) {
    return Tables().rows[wanted];
}

} // namespace Engine
