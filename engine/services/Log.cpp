/*
 * Sends each line through a fixed path: stamped by the clock, echoed, written to the file,
 * counted, kept in memory and last shown to the listener. All of it works on one process-wide
 * state that the setters change. A failing log file is reported through the same path, after the
 * file is out of use.
 */
#include "engine/services/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace Engine {

namespace {

// The counts are indexed by the numeric value of LogLevel, so a new level needs a larger array.
struct LogState {
    std::deque<LogEntry> entries;
    size_t counts[3] = {0, 0, 0};
    bool echo = true;
    std::ofstream file;
    std::string filePath;
    std::function<void(const LogEntry&)> listener;
    std::function<std::pair<int64_t, double>()> clock;
};

LogState& State() {
    static LogState state;
    return state;
}

} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    LogEntry entry{level, std::string(text), 0, 0.0};
    // Without a clock, frame and time stay 0.
    if (state.clock) std::tie(entry.frame, entry.time) = state.clock();
    if (state.echo) {
        // The explicit length is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    if (state.file.is_open()) {
        nlohmann::json line{{"frame", entry.frame},
                            {"time", entry.time},
                            {"level", LogLevelName(level)},
                            {"text", entry.text}};
        // Invalid UTF-8 is replaced, as dump would otherwise throw on it.
        state.file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushing each line pushes it out of the stream's buffer, so a write error shows in the
        // check below.
        state.file.flush();
        if (!state.file.good()) {
            // Said once (the file is closed first, so the line below is not written to it).
            std::string why = errno ? std::strerror(errno) : "a write failed";
            state.file.close();
            // This nested call finishes first, so the error is kept and counted ahead of the line
            // that failed.
            Write(LogLevel::Error, "Log: cannot write the log file " + state.filePath + " (" + why +
                                       "); lines are no longer written to it.");
        }
    }
    // Counts outlive the entries: after 2500 info lines, Count gives 2500 while 2000 are kept.
    state.counts[static_cast<int>(level)]++;
    state.entries.push_back(std::move(entry));
    if (state.entries.size() > MaxEntries) state.entries.pop_front();
    if (state.listener) state.listener(state.entries.back());
}

const std::deque<LogEntry>& Log::Entries() {
    return State().entries;
}

void Log::ClearEntries() {
    State().entries.clear();
    for (size_t& count : State().counts)
        count = 0;
}

size_t Log::Count(LogLevel level) {
    return State().counts[static_cast<int>(level)];
}

// Searches only the kept lines, so text in a dropped one is no longer found.
bool Log::Contains(std::string_view text) {
    for (const LogEntry& entry : State().entries) {
        if (entry.text.find(text) != std::string::npos) return true;
    }
    return false;
}

void Log::SetEcho(bool echo) {
    State().echo = echo;
}

void Log::SetFile(const std::string& path) {
    LogState& state = State();
    if (state.file.is_open()) state.file.close();
    if (path.empty()) return;
    state.file.open(path, std::ios::app);
    state.filePath = path;
    // The file is not open here, so this error reaches memory, the echo and the listener only.
    if (!state.file.is_open())
        Write(LogLevel::Error, "Log: cannot open the log file " + path + " (" + std::strerror(errno) + ")");
}

void Log::SetListener(std::function<void(const LogEntry&)> listener) {
    State().listener = std::move(listener);
}

void Log::SetClock(std::function<std::pair<int64_t, double>()> clock) {
    State().clock = std::move(clock);
}

} // namespace Engine
