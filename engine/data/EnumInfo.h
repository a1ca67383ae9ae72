#pragma once
// Names of enum values, so content can write enums by name (numbers are accepted too).
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

template <class E>
requires std::is_enum_v<E>
class EnumInfo {
public:
    using Entries = std::vector<std::pair<std::string, E>>;
    static void Register(Entries entries) { Storage() = std::move(entries); }
    static bool IsRegistered() { return !Storage().empty(); }
    static std::optional<E> FromName(std::string_view name) {
        for (const auto& [entryName, value] : Storage()) {
            if (entryName == name) return value;
        }
        return std::nullopt;
    }
    static std::optional<E> FromNumber(long long number) {
        if (Storage().empty()) return static_cast<E>(number);
        for (const auto& entry : Storage()) {
            if (static_cast<long long>(entry.second) == number) return entry.second;
        }
        return std::nullopt;
    }
    /// The value's name, or its number when it has none.
    static std::string Name(E value) {
        for (const auto& [entryName, entryValue] : Storage()) {
            if (entryValue == value) return entryName;
        }
        return std::to_string(static_cast<long long>(value));
    }
    static std::string NameList() {
        std::string list;
        for (const auto& entry : Storage())
            list += (list.empty() ? "" : ", ") + entry.first;
        return list;
    }

private:
    static Entries& Storage() {
        static Entries entries;
        return entries;
    }
};

/// Registers enum names when the program starts:
///   Engine::EnumRegistration<DetailGroup> groups({{"None", DetailGroup::None}, ...});
template <class E>
struct EnumRegistration {
    explicit EnumRegistration(typename EnumInfo<E>::Entries entries) {
        EnumInfo<E>::Register(std::move(entries));
    }
};

} // namespace Engine
