#pragma once
// The engine's log: information, warnings and errors. Every line is kept in memory (tests read
// it), optionally echoed to stderr and appended to a JSON-lines file. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
    int64_t frame = 0;
    double time = 0.0;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    /// The lines kept in memory, oldest first (at most MaxEntries; older ones are dropped).
    static const std::deque<LogEntry>& Entries();
    static void ClearEntries();
    /// How many lines of a level were written since the last ClearEntries.
    static size_t Count(LogLevel level);
    /// True when some kept line contains text.
    static bool Contains(std::string_view text);

    /// Echo every line to stderr (on by default; tests turn it off).
    static void SetEcho(bool echo);
    /// Append every line as JSON to this file; an empty path stops it.
    static void SetFile(const std::string& path);
    /// Called for every line after it is kept (the scenario trace listens here).
    static void SetListener(std::function<void(const LogEntry&)> listener);
    /// Stamps lines with the current frame and game time.
    static void SetClock(std::function<std::pair<int64_t, double>()> clock);

    /// Enough for any test; a long session reaches it within a few hundred levels and then stays
    /// flat (well under a megabyte).
    static constexpr size_t MaxEntries = 2000;
};

} // namespace Engine
