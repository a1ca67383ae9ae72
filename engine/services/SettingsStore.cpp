#include "engine/services/SettingsStore.h"

#include "engine/data/ContentReader.h"

#include "engine/services/Log.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Engine {

namespace {

// Must be called before another system call can overwrite errno.
std::string ErrnoText() {
    return std::strerror(errno);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Settings files are flat: deeper nesting than this is not one, and is refused before the JSON
// parser sees it.
bool NestsDeeperThan(const std::string& text, int limit) {
    return ContentReader::NestingDepth(text) > static_cast<size_t>(limit);
}

// Holds an exclusive advisory lock on "<file>.lock" for its lifetime (closing releases it). The
// lock file is opened without blocking and must be a regular file: a pipe or a device put there
// can neither hang nor be written. Without a lock file (a folder that cannot take one) it holds
// nothing; the atomic rename still keeps every reader safe.
class FileLock {
public:
    enum class State { Held, NoLockFile, NotAFile, Busy };

    FileLock(const std::string& file, int waitMilliseconds) : _path(file + ".lock") {
        struct stat info {};
        if (::lstat(_path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            _state = State::NotAFile;
            return;
        }
        _fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (_fd < 0) {
            _state = errno == ELOOP ? State::NotAFile : State::NoLockFile;
            return;
        }
        if (::fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(_fd);
            _fd = -1;
            _state = State::NotAFile;
            return;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        for (;;) {
            if (::flock(_fd, LOCK_EX | LOCK_NB) == 0) {
                _state = State::Held;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                _state = State::NoLockFile; // a file system without locks
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                _state = State::Busy;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~FileLock() {
        if (_fd >= 0) ::close(_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State Result() const { return _state; }
    /// Why the store cannot go on with this lock, or empty.
    std::string Problem() const {
        if (_state == State::NotAFile) return "cannot be locked: " + _path + " is not a regular file";
        if (_state == State::Busy)
            return "cannot be locked: " + _path + " is held by another process for more than " +
                   std::to_string(SettingsStore::LockWaitMilliseconds) + " ms";
        return {};
    }

private:
    std::string _path;
    int _fd = -1;
    State _state = State::NoLockFile;
};

// write may accept only part of the text: if 4096 of 10000 bytes go out, the next round sends the
// remaining 5904 from offset 4096. On failure errno is left for the caller to report.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// A rename survives a power loss only once its folder is synced too. This is best effort: a folder
// that cannot be opened is skipped silently.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What a symbolic link at path finally names (resolved against the link's folder), or path.
std::string LinkTarget(const std::string& path) {
    fs::path current = path;
    // The limit ends a cycle of links. Load's stat then fails on the link that is returned, and
    // the file is refused.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(current, error)) return current.string();
        fs::path next = fs::read_symlink(current, error);
        if (error) return current.string();
        // A relative target counts from the link's own folder: /a/s.json naming ../b/s.json gives
        // /a/../b/s.json.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

} // namespace

SettingsStore::SettingsStore(std::string path) : _path(std::move(path)) {
    Load();
}

SettingsStore::Batch::Batch(SettingsStore& store) : _store(store) {
    ++_store._batchDepth;
}

SettingsStore::Batch::~Batch() {
    // With two nested batches the depth falls from 2 to 1 without a save, then to 0, where one
    // save covers the changes of both.
    if (--_store._batchDepth == 0 && _store._batchChanged) {
        _store._batchChanged = false;
        _store.Save();
    }
}

int32_t SettingsStore::GetInt(const std::string& key, int32_t fallback) const {
    auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

void SettingsStore::SetInt(const std::string& key, int32_t value) {
    // A new key is saved even when its value is 0, since HasKey now answers differently; setting
    // an existing key to the value it has costs no write.
    auto [it, inserted] = _values.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;
        it->second = value;
    }
    Changed();
}

bool SettingsStore::HasKey(const std::string& key) const {
    return _values.count(key) != 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
    if (_values.erase(key) != 0) Changed();
}

void SettingsStore::DeleteAll() {
    _values.clear();
    _cleared = true;
    Changed();
}

void SettingsStore::Changed() {
    if (_batchDepth > 0)
        _batchChanged = true;
    else
        Save();
}

std::string SettingsStore::DefaultPath(const std::string& appName) {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        // A shared folder: the folder must be this user's alone, or another user could plant
        // links or read the settings.
        std::error_code error;
        fs::path folder = fs::temp_directory_path(error) / (appName + "-" + std::to_string(::getuid()));
        ::mkdir(folder.c_str(), 0700);
        struct stat info {};
        // mkdir's result is ignored because the folder may remain from an earlier run; this check
        // decides instead. lstat does not follow a link, so a link fails the folder test, and mode
        // 0750 fails because 0750 & 077 is 050.
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
            (info.st_mode & 077) != 0) {
            Log::Error("Settings: neither HOME nor XDG_DATA_HOME is set and " + folder.string() +
                       " is not a private folder of this user; the settings are kept in memory only.");
            return {};
        }
        return (folder / "settings.json").string();
    }
    return (base / appName / "settings.json").string();
}

namespace {

// Reads a regular file of at most SettingsStore::MaxFileBytes, without blocking on what is not
// one. An empty problem and a false result: there is no file.
bool ReadSettingsFile(const std::string& path, std::string& text, std::string& problem, mode_t* mode) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) problem = "cannot be examined (" + ErrnoText() + ")";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = std::string("is ") + KindOf(info.st_mode) + ", not a settings file";
        return false;
    }
    if (static_cast<uintmax_t>(info.st_size) > SettingsStore::MaxFileBytes) {
        problem = "is larger than any settings file (" + std::to_string(info.st_size) + " bytes)";
        return false;
    }
    // Non-blocking: a pipe swapped in after the check above must not hang the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) problem = "cannot be opened (" + ErrnoText() + ")";
        return false;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        problem = "is not a regular file";
        return false;
    }
    if (mode) *mode = opened.st_mode;
    text.clear();
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = "cannot be read (" + ErrnoText() + ")";
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > SettingsStore::MaxFileBytes) {
            problem = "is larger than any settings file";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// A save writes the marker first, so even a file cut short by something else shows it.
bool HasMarker(const std::string& text) {
    std::string start;
    for (char c : text.substr(0, 64)) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') start += c;
    }
    std::string marker =
        std::string("{\"") + SettingsStore::MarkerKey + "\":\"" + SettingsStore::MarkerText + "\"";
    std::string squeezed;
    for (char c : marker) {
        if (c != ' ') squeezed += c;
    }
    return start.rfind(squeezed, 0) == 0;
}

// Names of temporary files a killed save leaves: "<file>.tmp-" and mkstemp's six characters.
bool IsLeftTemporary(const std::string& name, const std::string& file) {
    std::string prefix = file + ".tmp-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

} // namespace

SettingsStore::TextKind SettingsStore::ReadText(const std::string& text,
                                                std::map<std::string, int32_t>& values, std::string& problem,
                                                std::vector<std::string>* skipped) {
    values.clear();
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return TextKind::Empty;
    bool marked = HasMarker(text);
    auto broken = [&](const std::string& why) {
        problem = why;
        return marked ? TextKind::OwnButBroken : TextKind::Foreign;
    };
    if (text[first] != '{') return broken("does not hold settings (a JSON object)");
    if (NestsDeeperThan(text, 1)) return broken("is not a flat JSON object of settings");
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return broken("is not a JSON object of settings");
    for (auto& [key, value] : document.items()) {
        if (key == MarkerKey && value.is_string() && value.get<std::string>() == MarkerText) continue;
        if (!value.is_number())
            return broken("holds a value for \"" + key.substr(0, 64) + "\" that is not a number");
        bool fits = false;
        int64_t whole = 0;
        if (value.is_number_unsigned()) {
            fits = value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
            if (fits) whole = static_cast<int64_t>(value.get<uint64_t>());
        } else if (value.is_number_integer()) {
            whole = value.get<int64_t>();
            fits =
                whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max();
        }
        if (!fits) {
            if (skipped) skipped->push_back(key);
            continue;
        }
        values[key] = static_cast<int32_t>(whole);
    }
    return TextKind::Settings;
}

std::string SettingsStore::WriteText(const std::map<std::string, int32_t>& values) {
    // Ordered: the marker leads, so a reader knows the file at its first bytes.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document[MarkerKey] = MarkerText;
    for (const auto& [key, value] : values)
        document[key] = value;
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

void SettingsStore::GoMemoryOnly(const std::string& why) {
    _memoryOnly = true;
    Log::Error("Settings: " + _path + " " + why + "; the settings are kept in memory only.");
}

void SettingsStore::Load() {
    _values.clear();
    _base.clear();
    _cleared = false;
    _memoryOnly = false;
    _writePath = _path;
    if (_path.empty()) return;
    _writePath = LinkTarget(_path);

    auto refuse = [this](const std::string& why) {
        if (!_memoryOnly) GoMemoryOnly(why);
    };
    // Read and judged before anything is made beside it: a path that is not this store's file
    // gets no lock file and no clean-up next to it.
    std::string text, problem;
    mode_t mode = 0;
    bool exists = ReadSettingsFile(_writePath, text, problem, &mode);
    if (!exists && !problem.empty()) return refuse(problem);
    std::map<std::string, int32_t> values;
    std::vector<std::string> skipped;
    TextKind kind = exists ? ReadText(text, values, problem, &skipped) : TextKind::Empty;
    if (kind == TextKind::Foreign) {
        // Not something this store wrote: some other file the path was pointed at by mistake.
        return refuse(problem + ", so it is not this game's settings file and is left alone");
    }

    // Temporary files of killed saves: no save is running while the lock is held.
    {
        FileLock lock(_writePath, LockWaitMilliseconds);
        if (lock.Result() == FileLock::State::NotAFile) {
            // Read what is there (renames keep it whole) but never write beside a foreign lock.
            GoMemoryOnly(lock.Problem());
        } else if (lock.Result() == FileLock::State::Busy) {
            _lockBusySaid = true;
            Log::Error("Settings: " + _path + " " + lock.Problem() +
                       "; the game plays with its settings in memory until it is free.");
        } else if (lock.Result() == FileLock::State::Held) {
            fs::path target(_writePath);
            std::error_code error;
            std::string file = target.filename().string();
            fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                std::string name = entry.path().filename().string();
                std::error_code kindError;
                if (IsLeftTemporary(name, file) && entry.is_regular_file(kindError) &&
                    !entry.is_symlink(kindError))
                    fs::remove(entry.path(), kindError);
            }
        }
    }
    bool lockRefused = _memoryOnly;
    if (!exists) return;

    bool readOnly = (mode & S_IWUSR) == 0 || ::access(_writePath.c_str(), W_OK) != 0;
    if (kind == TextKind::Settings || kind == TextKind::Empty) {
        for (const std::string& key : skipped)
            Log::Warning("Settings: the value of \"" + key.substr(0, 64) + "\" in " + _path +
                         " is not a 32-bit integer; \"" + key.substr(0, 64) + "\" reads as absent.");
        _values = values;
        _base = std::move(values);
        if (readOnly && !lockRefused) {
            _memoryOnly = true;
            Log::Warning("Settings: " + _path + " is read-only; changes are kept in memory only.");
        }
        return;
    }
    // This store's file, but it no longer reads: kept aside for inspection, and a fresh start.
    if (readOnly) return refuse(problem + " and is read-only");
    if (lockRefused) return;
    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    std::string aside = _writePath + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(::getpid());
    bool moved = ::rename(_writePath.c_str(), aside.c_str()) == 0;
    Log::Warning("Settings: the file " + _path + " " + problem + "; it was moved to " +
                 (moved ? aside : "(could not move it: " + ErrnoText() + ")") +
                 " and the settings start empty.");
    if (!moved) _memoryOnly = true;
}

std::map<std::string, int32_t> SettingsStore::Merge(const std::map<std::string, int32_t>& disk) const {
    std::map<std::string, int32_t> merged = _cleared ? std::map<std::string, int32_t>() : disk;
    auto apply = [&](const std::string& key) {
        auto now = _values.find(key);
        auto before = _base.find(key);
        bool had = before != _base.end(), has = now != _values.end();
        if (had && has && now->second == before->second) return; // not changed here
        if (!has) {
            merged.erase(key);
            return;
        }
        // A raise (an absent key reads 0) never lowers what another copy stored above it.
        int32_t old = had ? before->second : 0;
        auto stored = merged.find(key);
        if (now->second > old && stored != merged.end() && stored->second > now->second) return;
        merged[key] = now->second;
    };
    for (const auto& entry : _values)
        apply(entry.first);
    for (const auto& entry : _base) {
        if (!_values.count(entry.first)) apply(entry.first);
    }
    return merged;
}

bool SettingsStore::ReadCurrent(std::map<std::string, int32_t>& disk) {
    disk.clear();
    std::string text, problem;
    if (!ReadSettingsFile(_writePath, text, problem, nullptr)) {
        if (problem.empty()) return true; // gone: nothing to keep
        GoMemoryOnly(problem);
        return false;
    }
    TextKind kind = ReadText(text, disk, problem);
    if (kind == TextKind::Settings || kind == TextKind::Empty) return true;
    if (kind == TextKind::OwnButBroken) {
        // Broken since it was read (by hand): this copy's values replace it.
        Log::Warning("Settings: " + _path + " " + problem + " now; it is replaced with this game's values.");
        disk.clear();
        return true;
    }
    GoMemoryOnly(problem + " now, so it is not this game's settings file and is left alone");
    return false;
}

void SettingsStore::Refresh() {
    if (_path.empty() || _memoryOnly) return;
    std::map<std::string, int32_t> disk;
    if (!ReadCurrent(disk)) return;
    _values = Merge(disk);
    _base = std::move(disk);
    _cleared = false;
}

void SettingsStore::Save() {
    if (_path.empty() || _memoryOnly) return;
    fs::path target(_writePath);
    fs::path folder = target.parent_path();
    std::error_code error;
    if (!folder.empty()) fs::create_directories(folder, error);

    // Once a lock was found held, later saves only try it: the game must not stall at each change.
    FileLock lock(_writePath, _lockBusySaid ? 0 : LockWaitMilliseconds);
    if (lock.Result() == FileLock::State::NotAFile) return GoMemoryOnly(lock.Problem());
    if (lock.Result() == FileLock::State::Busy) {
        // The changes stay pending (this copy's values against what it last read) and go with
        // the next save that gets the lock. Said once until then.
        if (!_lockBusySaid)
            Log::Error("Settings: " + _path + " " + lock.Problem() +
                       "; the game plays with its settings in memory until it is free.");
        _lockBusySaid = true;
        return;
    }
    _lockBusySaid = false;
    if (_beforeRead) _beforeRead();
    // Checked again under the lock: only this store's file, or nothing, is ever replaced.
    mode_t mode = 0644;
    struct stat info {};
    if (::lstat(_writePath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return GoMemoryOnly("is no longer a regular file");
        mode = info.st_mode & 0777;
    }
    std::map<std::string, int32_t> disk;
    if (!ReadCurrent(disk)) return;
    std::map<std::string, int32_t> merged = Merge(disk);
    std::string text = WriteText(merged);

    std::string temporary = _writePath + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Log::Error("Settings: cannot make a temporary file next to " + _writePath + " (" + ErrnoText() +
                   "); the change is kept in memory only.");
        return;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    std::string why = ok ? "" : ErrnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = ErrnoText();
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        Log::Error("Settings: cannot write " + temporary + " (" + why +
                   "); the change is kept in memory only.");
        return;
    }
    SyncFolder(folder);
    if (::rename(temporary.c_str(), _writePath.c_str()) != 0) {
        why = ErrnoText();
        ::unlink(temporary.c_str());
        Log::Error("Settings: cannot replace " + _path + ": " + why);
        return;
    }
    SyncFolder(folder);
    // What the file holds now: this copy's changes and every other copy's.
    _values = merged;
    _base = std::move(merged);
    _cleared = false;
    if (_afterWrite) _afterWrite();
}

namespace {
SettingsStore& GlobalStore() {
    static SettingsStore store;
    return store;
}
std::pair<std::function<void()>, std::function<void()>>& GlobalHooks() {
    static std::pair<std::function<void()>, std::function<void()>> hooks;
    return hooks;
}
} // namespace

void Settings::Open(const std::string& path) {
    GlobalStore() = SettingsStore(path);
    GlobalStore().SetSaveHooks(GlobalHooks().first, GlobalHooks().second);
}
void Settings::SetSaveHooks(std::function<void()> beforeRead, std::function<void()> afterWrite) {
    GlobalHooks() = {beforeRead, afterWrite};
    GlobalStore().SetSaveHooks(std::move(beforeRead), std::move(afterWrite));
}
void Settings::UseMemory() {
    GlobalStore() = SettingsStore();
}
SettingsStore& Settings::Store() {
    return GlobalStore();
}

} // namespace Engine
