#pragma once
// A store of 32-bit integers by key (absent keys read 0). When it has a file, every change is
// written at once and atomically (a temporary file, then a rename), so a crash never leaves half
// a file. A corrupt or unreadable file is logged, moved aside and the store starts empty.
#include <cstdint>
#include <map>
#include <string>

namespace Engine {

class SettingsStore {
public:
    SettingsStore() = default;
    /// A store kept in the file at path (loaded now; created on the first change).
    explicit SettingsStore(std::string path);

    int32_t GetInt(const std::string& key, int32_t fallback = 0) const;
    void SetInt(const std::string& key, int32_t value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::map<std::string, int32_t>& Values() const { return _values; }
    const std::string& Path() const { return _path; }

    /// The settings file in the user's data folder ($XDG_DATA_HOME or ~/.local/share).
    static std::string DefaultPath(const std::string& appName);

private:
    void Load();
    void Save() const;

    std::string _path;
    std::map<std::string, int32_t> _values;
};

/// The game's settings store. Without Open it lives in memory only.
class Settings {
public:
    static void Open(const std::string& path);
    static void UseMemory();
    static SettingsStore& Store();

    static int32_t GetInt(const std::string& key, int32_t fallback = 0) {
        return Store().GetInt(key, fallback);
    }
    static void SetInt(const std::string& key, int32_t value) { Store().SetInt(key, value); }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
};

} // namespace Engine
