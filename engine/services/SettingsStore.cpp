/*
 * Keeps integer settings in a map and mirrors them to a JSON file. Load runs at construction and
 * decides, through _memoryOnly and _writePath, whether and where Save may write later. The setters
 * report to Changed, which saves at once or, while a Batch is open, leaves a single save to the
 * outermost one. Save builds a complete temporary file and renames it over the target under a
 * lock. A failed write is logged and leaves the values in memory untouched. The Settings functions
 * work on one process-wide store.
 */
#include "engine/services/SettingsStore.h"

#include "engine/data/ContentReader.h"

#include "engine/services/Log.h"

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

// Holds an advisory lock on "<file>.lock" for its lifetime; without the lock file (a folder that
// cannot take one) it holds nothing, and the atomic rename still keeps every reader safe.
class FileLock {
public:
    FileLock(const std::string& file, bool exclusive, bool create) {
        // The lock is a separate file because Save replaces the settings file by renaming: a lock
        // on that file would stay with the old inode and not hold back a process that opens the
        // new one.
        std::string path = file + ".lock";
        _fd = ::open(path.c_str(), (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (_fd < 0) return;
        // flock waits until the lock is free. A signal can end the wait early with EINTR, and only
        // then is it tried again.
        while (::flock(_fd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (_fd >= 0) ::close(_fd); // closing releases the lock
    }
    // A copy would close the same descriptor twice.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int _fd = -1;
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

// Leaves the store with the file's values, or empty and ready to write (file missing or moved
// aside), or empty and in memory only (file refused or not movable).
void SettingsStore::Load() {
    _values.clear();
    _memoryOnly = false;
    _writePath = _path;
    if (_path.empty()) return;
    // Setting _memoryOnly is what protects the refused file: Save returns early from then on.
    auto refuse = [this](const std::string& why) {
        _memoryOnly = true;
        Log::Error("Settings: " + _path + " " + why + "; the settings are kept in memory only.");
    };

    _writePath = LinkTarget(_path);
    struct stat info {};
    if (::stat(_writePath.c_str(), &info) != 0) {
        if (errno == ENOENT) return; // made on the first change
        return refuse("cannot be examined (" + ErrnoText() + ")");
    }
    if (!S_ISREG(info.st_mode))
        return refuse(std::string("is ") + KindOf(info.st_mode) + ", not a settings file");
    if (static_cast<uintmax_t>(info.st_size) > MaxFileBytes)
        return refuse("is larger than any settings file (" + std::to_string(info.st_size) + " bytes)");

    std::string text;
    {
        // The shared lock admits other loads but waits for a Save that holds the exclusive one. It
        // neither creates the lock file nor outlasts the reading.
        FileLock lock(_writePath, false, false);
        // Non-blocking: a pipe swapped in after the check above must not hang the game.
        int fd = ::open(_writePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return refuse("cannot be opened (" + ErrnoText() + ")");
        // Examines the file actually opened, which may differ from the one stat saw at that path.
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return refuse("is not a regular file");
        }
        char buffer[8192];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ::close(fd);
                return refuse("cannot be read (" + ErrnoText() + ")");
            }
            if (got == 0) break;
            text.append(buffer, static_cast<size_t>(got));
            // Checked again while reading, because the file can grow after stat reported its size.
            if (text.size() > MaxFileBytes) {
                ::close(fd);
                return refuse("is larger than any settings file");
            }
        }
        ::close(fd);
    }
    // The mode bit is tested as well as access, because access lets root write even to a file of
    // mode 0444.
    bool readOnly = (info.st_mode & S_IWUSR) == 0 || ::access(_writePath.c_str(), W_OK) != 0;

    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] != '{') {
        // Not something this store wrote: some other file the path was pointed at by mistake.
        return refuse("does not hold settings (a JSON object)");
    }

    std::string problem;
    std::map<std::string, int32_t> values;
    nlohmann::json document;
    // With exceptions off, a syntax error yields a discarded value. Text nested too deeply is
    // never parsed and leaves document null, so both end in the branch below.
    if (!NestsDeeperThan(text, 1)) document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        problem = first == std::string::npos ? "is empty" : "is not a JSON object of settings";
    } else {
        for (auto& [key, value] : document.items()) {
            if (!value.is_number()) {
                problem = "holds a value for \"" + key + "\" that is not a number";
                break;
            }
            bool fits = false;
            int64_t whole = 0;
            // Unsigned comes first because is_number_integer is true for unsigned values too.
            // 3000000000 exceeds 2147483647 and is dropped, -5 takes the signed branch, and 1.5
            // matches neither, so fits stays false.
            if (value.is_number_unsigned()) {
                fits = value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
                if (fits) whole = static_cast<int64_t>(value.get<uint64_t>());
            } else if (value.is_number_integer()) {
                whole = value.get<int64_t>();
                fits = whole >= std::numeric_limits<int32_t>::min() &&
                       whole <= std::numeric_limits<int32_t>::max();
            }
            if (!fits) {
                // One bad value costs that key, not the whole file.
                Log::Warning("Settings: the value " + value.dump() + " of \"" + key + "\" in " + _path +
                             " is not a 32-bit integer; \"" + key + "\" reads as absent.");
                continue;
            }
            values[key] = static_cast<int32_t>(whole);
        }
    }
    if (problem.empty()) {
        // Values are collected apart and moved in only here, so a file rejected halfway leaves no
        // partial settings.
        _values = std::move(values);
        if (readOnly) {
            _memoryOnly = true;
            Log::Warning("Settings: " + _path + " is read-only; changes are kept in memory only.");
        }
        return;
    }
    if (readOnly) return refuse(problem + " and is read-only");
    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    // The time and process id keep a new corrupt file from replacing one set aside earlier.
    std::string aside = _writePath + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(::getpid());
    bool moved = ::rename(_writePath.c_str(), aside.c_str()) == 0;
    Log::Warning("Settings: the file " + _path + " " + problem + "; it was moved to " +
                 (moved ? aside : "(could not move it: " + ErrnoText() + ")") +
                 " and the settings start empty.");
    // The bad file is still in place, so saving must stop or it would be overwritten.
    if (!moved) _memoryOnly = true;
}

void SettingsStore::Save() const {
    if (_path.empty() || _memoryOnly) return;
    fs::path target(_writePath);
    fs::path folder = target.parent_path();
    std::error_code error;
    // An error here is not reported by itself: without the folder, mkstemp fails below and logs
    // it.
    if (!folder.empty()) fs::create_directories(folder, error);

    // Starting from an object makes an empty store write {}; a plain null would be rejected by the
    // next Load.
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : _values)
        document[key] = value;
    std::string text = document.dump(2) + '\n';

    // Held until Save returns, so the check, the writing and the rename form one step for other
    // stores using this lock.
    FileLock lock(_writePath, true, true);
    // Checked again under the lock: only a settings file, or nothing, is ever replaced.
    mode_t mode = 0644;
    struct stat info {};
    if (::lstat(_writePath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            Log::Error("Settings: " + _writePath +
                       " is no longer a regular file; the change is kept in memory only.");
            return;
        }
        mode = info.st_mode & 0777;
    }

    // Placed beside the target because rename cannot cross file systems.
    std::string temporary = _writePath + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Log::Error("Settings: cannot make a temporary file next to " + _writePath + " (" + ErrnoText() +
                   "); the change is kept in memory only.");
        return;
    }
    // mkstemp creates the file with mode 0600, so the target's mode is applied first. The data is
    // synced before the rename, or a crash could leave the new name on unwritten contents.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    std::string why = ok ? "" : ErrnoText();
    // close can report a delayed write error; an earlier failure keeps its own text in why.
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
    // Makes the rename itself durable.
    SyncFolder(folder);
}

namespace {
// Built on first use, without a path, so it works in memory until Open.
SettingsStore& GlobalStore() {
    static SettingsStore store;
    return store;
}
} // namespace

void Settings::Open(const std::string& path) {
    // Assigns into the same object, so references obtained from Store remain valid but see the new
    // file's values.
    GlobalStore() = SettingsStore(path);
}
void Settings::UseMemory() {
    GlobalStore() = SettingsStore();
}
SettingsStore& Settings::Store() {
    return GlobalStore();
}

} // namespace Engine
