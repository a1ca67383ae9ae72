#pragma once
// A store of 32-bit integers by key (absent keys read 0). When it has a file, every change is
// written at once and atomically: a uniquely named temporary file in the same folder, synced,
// then renamed over the file, and the folder synced. A crash never leaves half a file.
//
// The store only ever replaces its own file: one that carries its marker ("#": "settings store",
// written with every save), or one of the exact shape it writes (a flat JSON object of numbers),
// an empty file, or no file at all. Anything else (a folder, a device, a pipe, a nested or
// commented JSON file, any other text) is refused with an error naming the path, and the store
// keeps its values in memory only. A marked file that no longer reads is logged, moved aside and
// the store starts empty. A read-only file is read but never replaced. A symbolic link is kept:
// the file it names is replaced.
//
// Several copies of the game may share one file. A save takes the lock file next to it (waited
// for at most LockWaitMilliseconds, then reported once and the changes wait in memory for the next
// save that gets it; a lock file that is not a regular file means memory only),
// reads the file again and applies only the keys this copy changed since it last read or wrote
// it; what the others stored stays, and this copy sees it from then on. When two copies change
// the same key, the later save wins, except that a raise never lowers a larger stored value: a
// counter one copy moved further is never set back by another (so stored levels never go
// backwards). A deletion deletes. Temporary files of killed saves are removed at the next start.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
    /// Reads the file again and takes what other copies stored, keeping this copy's changes
    /// that are not saved yet (the same rule as a save). For a file changed from outside (a
    /// browser's other tab).
    void Refresh();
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
    /// How long a save or a start waits for another copy's lock before giving up.
    static constexpr int LockWaitMilliseconds = 1000;
    /// The key and text that mark a file as this store's.
    static constexpr const char* MarkerKey = "#";
    static constexpr const char* MarkerText = "settings store";

    /// What a file's text holds, for the store and the browser's copy of it.
    enum class TextKind { Empty, Settings, OwnButBroken, Foreign };
    /// Classifies text; values (for Settings) and a problem (for the others) are filled.
    /// Numbers outside 32 bits are left out, each named in skipped.
    static TextKind ReadText(const std::string& text, std::map<std::string, int32_t>& values,
                             std::string& problem, std::vector<std::string>* skipped = nullptr);
    /// The text a save writes for these values.
    static std::string WriteText(const std::map<std::string, int32_t>& values);

    /// Called before a save reads the file under the lock, and after the file was replaced (the
    /// browser copies its local storage in and out here). Not copied with the store.
    void SetSaveHooks(std::function<void()> beforeRead, std::function<void()> afterWrite) {
        _beforeRead = std::move(beforeRead);
        _afterWrite = std::move(afterWrite);
    }

private:
    void Load();
    void Changed();
    void Save();
    void GoMemoryOnly(const std::string& why);
    /// The file's values now; false (memory only, logged) when it is no longer this store's.
    bool ReadCurrent(std::map<std::string, int32_t>& disk);
    /// What the file holds once this copy's changes are applied to disk's values.
    std::map<std::string, int32_t> Merge(const std::map<std::string, int32_t>& disk) const;

    std::string _path;      // as given (messages, link kept)
    std::string _writePath; // the file replaced: the path, or what its symbolic link names
    std::map<std::string, int32_t> _values;
    std::map<std::string, int32_t> _base; // as this copy last read or wrote the file
    bool _cleared = false;                // DeleteAll since the last save
    bool _memoryOnly = false;
    bool _lockBusySaid = false;
    std::function<void()> _beforeRead;
    std::function<void()> _afterWrite;
    int _batchDepth = 0;
    bool _batchChanged = false;
};

/// The game's settings store. Without Open it lives in memory only.
class Settings {
public:
    static void Open(const std::string& path);
    static void UseMemory();
    /// Save hooks (see SettingsStore::SetSaveHooks) for this store and every one opened later.
    static void SetSaveHooks(std::function<void()> beforeRead, std::function<void()> afterWrite);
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
