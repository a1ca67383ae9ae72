#include "engine/services/SettingsStore.h"

#include "engine/services/Log.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace Engine {

SettingsStore::SettingsStore(std::string path) : _path(std::move(path)) {
    Load();
}

int32_t SettingsStore::GetInt(const std::string& key, int32_t fallback) const {
    auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

void SettingsStore::SetInt(const std::string& key, int32_t value) {
    auto [it, inserted] = _values.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;
        it->second = value;
    }
    Save();
}

bool SettingsStore::HasKey(const std::string& key) const {
    return _values.count(key) != 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
    if (_values.erase(key) != 0) Save();
}

void SettingsStore::DeleteAll() {
    _values.clear();
    Save();
}

std::string SettingsStore::DefaultPath(const std::string& appName) {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        base = fs::temp_directory_path();
    }
    return (base / appName / "settings.json").string();
}

void SettingsStore::Load() {
    _values.clear();
    if (_path.empty()) return;
    std::error_code error;
    if (!fs::exists(_path, error)) return;

    std::ifstream in(_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    std::map<std::string, int32_t> values;
    if (!in.good() && !in.eof()) {
        problem = "cannot be read";
    } else {
        nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
        if (document.is_discarded() || !document.is_object()) {
            problem = "is not a JSON object";
        } else {
            for (auto& [key, value] : document.items()) {
                if (!value.is_number_integer() ||
                    value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                    value.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
                    problem = "holds a value for \"" + key + "\" that is not a 32-bit integer";
                    break;
                }
                values[key] = static_cast<int32_t>(value.get<int64_t>());
            }
        }
    }
    if (problem.empty()) {
        _values = std::move(values);
        return;
    }
    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    std::string aside = _path + ".corrupt-" + std::to_string(stamp);
    fs::rename(_path, aside, error);
    Log::Warning("Settings: the file " + _path + " " + problem + "; it was moved to " +
                 (error ? std::string("(could not move it: ") + error.message() + ")" : aside) +
                 " and the settings start empty.");
}

void SettingsStore::Save() const {
    if (_path.empty()) return;
    std::error_code error;
    fs::path target(_path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : _values)
        document[key] = value;

    std::string temporary = _path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << document.dump(2) << '\n';
        out.flush();
        if (!out.good()) {
            Log::Error("Settings: cannot write " + temporary + "; the change is kept in memory only.");
            return;
        }
    }
    fs::rename(temporary, target, error);
    if (error) Log::Error("Settings: cannot replace " + _path + ": " + error.message());
}

namespace {
SettingsStore& GlobalStore() {
    static SettingsStore store;
    return store;
}
} // namespace

void Settings::Open(const std::string& path) {
    GlobalStore() = SettingsStore(path);
}
void Settings::UseMemory() {
    GlobalStore() = SettingsStore();
}
SettingsStore& Settings::Store() {
    return GlobalStore();
}

} // namespace Engine
