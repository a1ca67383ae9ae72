#pragma once
// A store of 32-bit integers by key (absent keys read 0). When it has a file, every change is
// written at once and atomically: a uniquely named temporary file in the same folder, synced,
// then renamed over the file, and the folder synced. A crash never leaves half a file.
//
// The store only ever replaces a settings file: a regular file holding a JSON object (or an
// empty one), or no file at all. A path naming anything else (a folder, a device, a pipe, some
// other file) is refused with an error and the store keeps its values in memory only. A corrupt
// settings file is logged, moved aside and the store starts empty. A read-only file is read but
// never replaced. A symbolic link is kept: the file it names is replaced. Saves take a lock file
// next to the settings, so two games on one file never interleave their writes.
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
    /// False when the store keeps its values in memory only (no path, a refused or read-only file).
    bool IsPersistent() const { return !_path.empty() && !_memoryOnly; }

    /// Changes made while a Batch lives are seen at once but written as one save when the
    /// outermost Batch ends, so related values reach the file together or not at all.
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& _store;
    };

    /// The settings file in the user's data folder ($XDG_DATA_HOME or ~/.local/share). Without
    /// either it is a private folder of this user under the temporary folder (mode 700); when
    /// that folder is not safely ours, an empty path (the store then lives in memory).
    static std::string DefaultPath(const std::string& appName);

    /// Longest settings file read; anything larger is not a settings file.
    static constexpr size_t MaxFileBytes = 1 << 20;

private:
    void Load();
    void Changed();
    void Save() const;

    std::string _path;      // as given (messages, link kept)
    std::string _writePath; // the file replaced: the path, or what its symbolic link names
    std::map<std::string, int32_t> _values;
    bool _memoryOnly = false;
    int _batchDepth = 0;
    bool _batchChanged = false;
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
