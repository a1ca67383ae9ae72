#include "engine/services/Analytics.h"

#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Engine {

namespace {

struct AnalyticsState {
    bool initialized = false;
    bool warnedBeforeInitialize = false;
    std::vector<AnalyticsEvent> events;
    std::string path;
    int fd = -1;
    uintmax_t size = 0;
    // Set after the first failure on the current path, so a broken location costs one error,
    // not one per event.
    bool fileFailed = false;
    std::function<void(const AnalyticsEvent&)> listener;
    std::function<double()> gameClock;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

void CloseFile(AnalyticsState& state) {
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
}

void FailFile(AnalyticsState& state, const std::string& why) {
    state.fileFailed = true;
    CloseFile(state);
    Log::Error("Analytics: " + why + "; events are kept in memory only.");
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Opens the file for appending (only a regular file: a pipe would block the game and a device is
// not ours). A file that ends inside a line (a write cut short by a full disk or a kill) gets its
// line break first, so the next line is never glued to the torn one.
bool OpenFile(AnalyticsState& state) {
    fs::path target(state.path);
    std::error_code error;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    int fd = ::open(state.path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        FailFile(state, "cannot open " + state.path + " (" + ErrnoText() + ")");
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        FailFile(state, state.path + " is not a regular file");
        return false;
    }
    state.fd = fd;
    state.size = static_cast<uintmax_t>(info.st_size);
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
        if (::write(fd, "\n", 1) != 1) {
            FailFile(state, "cannot write " + state.path + " (" + ErrnoText() + ")");
            return false;
        }
        ++state.size;
    }
    return true;
}

void AppendToFile(AnalyticsState& state, const AnalyticsEvent& event) {
    if (state.path.empty() || state.fileFailed) return;
    // Opened at the first event, so a session that sends none leaves no file behind.
    if (state.fd < 0 && !OpenFile(state)) return;
    std::string line = Analytics::JsonLine(event) + '\n';
    if (state.size + line.size() > Analytics::MaxFileBytes) {
        // Bounded: the full file becomes the one previous generation and a new one starts, so
        // the two never hold more than twice the cap.
        CloseFile(state);
        std::error_code error;
        fs::rename(state.path, state.path + ".1", error);
        if (error)
            return FailFile(state, "cannot set aside the full " + state.path + " (" + error.message() + ")");
        if (!OpenFile(state)) return;
    }
    // One write per line, each event at once: there are few of them and a crash should not lose
    // the last ones.
    size_t done = 0;
    while (done < line.size()) {
        ssize_t written = ::write(state.fd, line.data() + done, line.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0)
            return FailFile(state, "cannot write " + state.path + " (" +
                                       (written < 0 ? ErrnoText() : "nothing written") + ")");
        done += static_cast<size_t>(written);
        state.size += static_cast<uintmax_t>(written);
    }
}

} // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Complete:
        return "complete";
    case ProgressionStatus::Fail:
        return "fail";
    }
    return "start";
}

void Analytics::Initialize() {
    AnalyticsState& state = State();
    if (state.initialized) return;
    state.initialized = true;
    Log::Info("Analytics: initialised");
}

bool Analytics::IsInitialized() {
    return State().initialized;
}

void Analytics::ProgressionEvent(ProgressionStatus status, const std::string& name) {
    AnalyticsState& state = State();
    if (!state.initialized && !state.warnedBeforeInitialize) {
        // Recorded anyway: losing the event would hide what the game did; the warning points
        // at the start-up order.
        state.warnedBeforeInitialize = true;
        Log::Warning("Analytics: progression event \"" + name +
                     "\" sent before Initialize; it is recorded anyway.");
    }
    AnalyticsEvent event;
    event.time = FormatTime(std::chrono::system_clock::now());
    if (state.gameClock) event.gameTime = state.gameClock();
    event.status = status;
    event.name = name;
    if (state.events.size() >= MaxEvents) state.events.erase(state.events.begin());
    state.events.push_back(std::move(event));
    AppendToFile(state, state.events.back());
    if (!state.listener) return;
    // A copy: the listener may send or clear events, which would move the one in the list.
    AnalyticsEvent recorded = state.events.back();
    try {
        state.listener(recorded);
    } catch (const std::exception& error) {
        Log::Error(std::string("Analytics: the event listener threw: ") + error.what());
    } catch (...) {
        Log::Error("Analytics: the event listener threw an unknown exception");
    }
}

const std::vector<AnalyticsEvent>& Analytics::Events() {
    return State().events;
}

void Analytics::Clear() {
    State().events.clear();
}

void Analytics::SetFile(const std::string& path) {
    AnalyticsState& state = State();
    CloseFile(state);
    state.path = path;
    state.fileFailed = false;
}

const std::string& Analytics::File() {
    return State().path;
}

std::string Analytics::DefaultPath() {
    std::string settings = SettingsStore::DefaultPath("velmora");
    if (settings.empty()) return {};
    return fs::path(settings).replace_filename("analytics.jsonl").string();
}

std::string Analytics::JsonLine(const AnalyticsEvent& event) {
    // Ordered so the line reads time, status, name like the records.
    nlohmann::ordered_json line{
        {"time", event.time}, {"status", ProgressionStatusName(event.status)}, {"name", event.name}};
    if (event.gameTime) line["gameTime"] = *event.gameTime;
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Analytics::SetListener(std::function<void(const AnalyticsEvent&)> listener) {
    State().listener = std::move(listener);
}

void Analytics::SetClock(std::function<double()> gameClock) {
    State().gameClock = std::move(gameClock);
}

std::string Analytics::FormatTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Floor, not truncation, so times before the epoch still land in the right second.
    auto totalMilliseconds = floor<milliseconds>(time.time_since_epoch()).count();
    auto totalSeconds = floor<seconds>(time.time_since_epoch()).count();
    std::time_t whole = static_cast<std::time_t>(totalSeconds);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(totalMilliseconds - totalSeconds * 1000));
    return text;
}

void Analytics::Reset() {
    AnalyticsState& state = State();
    CloseFile(state);
    state = AnalyticsState();
}

} // namespace Engine
