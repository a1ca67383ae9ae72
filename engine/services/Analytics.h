#pragma once
// A stand-in for a game analytics SDK: progression events (a level started, completed, failed).
// The latest MaxEvents events are kept in memory in order (older ones are dropped, so a long
// session stays flat) and every event is appended as one JSON line to a file, so a play session
// can be checked afterwards. The file is best effort: when it cannot be written the game
// goes on, one error is logged and the events stay in memory. Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

enum class ProgressionStatus { Start, Complete, Fail };

/// "start", "complete" or "fail", as written to the file.
const char* ProgressionStatusName(ProgressionStatus status);

struct AnalyticsEvent {
    /// Wall-clock time in ISO 8601 UTC with milliseconds, e.g. "2024-05-01T12:30:05.042Z".
    std::string time;
    /// Game time in seconds, when a game clock is set.
    std::optional<double> gameTime;
    ProgressionStatus status = ProgressionStatus::Start;
    std::string name;
};

class Analytics {
public:
    /// Marks the service ready. Events sent before it are still recorded, with one warning.
    static void Initialize();
    static bool IsInitialized();

    static void ProgressionEvent(ProgressionStatus status, const std::string& name);

    static constexpr size_t MaxEvents = 1000;

    /// The events since the last Clear or Reset, oldest first (at most MaxEvents).
    static const std::vector<AnalyticsEvent>& Events();
    /// Forgets the events in memory (the file is left alone).
    static void Clear();

    /// Appends every later event to this file (its folder is created when missing); an empty
    /// path stops writing. A new path gets a fresh chance after an earlier failure.
    static void SetFile(const std::string& path);
    static const std::string& File();
    /// analytics.jsonl next to the settings file ($XDG_DATA_HOME/velmora or ~/.local/share/velmora).
    static std::string DefaultPath();
    /// Past this size the file is moved to "<file>.1" (replacing an older one) and a new one begins.
    static constexpr uintmax_t MaxFileBytes = 1 << 20;

    /// The event as one line of the file, without the line break.
    static std::string JsonLine(const AnalyticsEvent& event);

    /// Called for every event after it is recorded (the scenario trace listens here).
    static void SetListener(std::function<void(const AnalyticsEvent&)> listener);
    /// Stamps events with the game time in seconds; an empty function stops it.
    static void SetClock(std::function<double()> gameClock);

    /// The event time format: ISO 8601 UTC with milliseconds.
    static std::string FormatTime(std::chrono::system_clock::time_point time);

    /// Back to the start-up state: no events, file, listener or clock, not initialised.
    static void Reset();
};

} // namespace Engine
