/*
 * Gathers log lines, analytics events, sounds, game reports and scene loads into one ordered
 * stream of JSON records. The constructor hooks a callback into each source, and they all end in
 * Write, which stamps the record, streams it to the open file and keeps it in memory if asked. The
 * destructor unhooks them, because the callbacks hold a pointer to this object.
 */
#include "engine/scenario/Trace.h"

#include "engine/audio/Audio.h"
#include "engine/core/Runtime.h"
#include "engine/services/Analytics.h"
#include "engine/services/GameReport.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

#include <cerrno>
#include <cstring>

namespace Engine {

Trace::Trace(Runtime& runtime) : _runtime(runtime) {
    Log::SetListener([this](const LogEntry& entry) {
        Write("log", {{"level", LogLevelName(entry.level)}, {"text", entry.text}});
    });
    Analytics::SetListener([this](const AnalyticsEvent& event) {
        Write("analytics", {{"status", ProgressionStatusName(event.status)}, {"name", event.name}});
    });
    Audio::SetListener([this](const SoundReport& sound) {
        // The loop and muted keys appear only when true, so a reader must take a missing key as
        // false.
        nlohmann::json entry{{"name", sound.name}};
        if (sound.loop) entry["loop"] = true;
        if (sound.muted) entry["muted"] = true;
        Write("sound", std::move(entry));
    });
    GameReport::SetListener([this](const GameReportEntry& report) { Write(report.kind, report.fields); });
    _sceneSubscription = _runtime.SceneLoaded.Subscribe([this](const std::string& name) {
        Write("scene", {{"name", name}});
    });
}

bool Trace::Open(const std::string& path) {
    _file.open(path, std::ios::trunc);
    if (!_file.is_open()) {
        Log::Error("Trace: cannot write " + path + " (" + std::strerror(errno) + ")");
        return false;
    }
    _path = path;
    _lines = 0;
    // Replays what was kept before the file was opened, so the file also holds the earlier
    // records. The replace handler substitutes invalid UTF-8, where dump would otherwise throw.
    for (const nlohmann::json& entry : _entries)
        _file << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    _lines = static_cast<int64_t>(_entries.size());
    _file.flush();
    return CheckFile();
}

bool Trace::CheckFile() {
    if (_file.good()) return true;
    // Said once, naming the file and the line; the run goes on without the file.
    std::string why = errno ? std::strerror(errno) : "a write failed";
    _file.close();
    // Write calls this with the guard set, which would drop the error logged below. Lifting the
    // guard lets that error be recorded in memory; the file is already closed, so the nested Write
    // cannot come back here. The nested call also clears the guard, hence the restore.
    bool writing = _writing;
    _writing = false;
    Log::Error("Trace: " + _path + ": cannot write line " + std::to_string(_lines) + " (" + why +
               "); the trace stops there and the game goes on.");
    _writing = writing;
    return false;
}

Trace::~Trace() {
    Log::SetListener(nullptr);
    Analytics::SetListener(nullptr);
    Audio::SetListener(nullptr);
    GameReport::SetListener(nullptr);
    _runtime.SceneLoaded.Unsubscribe(_sceneSubscription);
    if (_file.is_open()) {
        _file.close();
        if (_file.fail())
            Log::Error("Trace: " + _path + ": cannot close it (" + std::string(std::strerror(errno)) + ")");
    }
}

void Trace::Write(const std::string& kind, nlohmann::json entry) {
    if (_writing) return; // a log line written while recording must not recurse
    if (!_keep && !_file.is_open()) return;
    _writing = true;
    nlohmann::json line{{"frame", Time::FrameCount()}, {"time", Time::Now()}, {"kind", kind}};
    // Copied after the stamp, so a key in the entry wins. WritePointer relies on this: between
    // frames at count 41, its frame 42 replaces the stamped 41.
    for (auto it = entry.begin(); it != entry.end(); ++it)
        line[it.key()] = it.value();
    if (_file.is_open()) {
        _file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        ++_lines;
        // Flushing each line brings a write error out now, for CheckFile to see, and leaves little
        // to lose in a crash.
        _file.flush();
        CheckFile();
    }
    if (_keep) _entries.push_back(std::move(line));
    _writing = false;
}

void Trace::WritePointer(const PointerReport& report) {
    nlohmann::json entry{{"action", PointerReport::ActionName(report.action)},
                         {"pointer", report.pointer},
                         {"x", report.point.x},
                         {"y", report.point.y}};
    if (report.action != PointerReport::Action::Move) entry["over"] = report.over;
    // Reported between frames, the event reaches the game in the next one: the line says which.
    entry["frame"] = Time::FrameCount() + (_runtime.InFrame() ? 0 : 1);
    Write("pointer", std::move(entry));
}

std::vector<nlohmann::json> Trace::OfKind(const std::string& kind) const {
    std::vector<nlohmann::json> matches;
    for (const nlohmann::json& entry : _entries) {
        // The const lookup needs the key to exist, which holds because Write puts a kind in every
        // record.
        if (entry["kind"] == kind) matches.push_back(entry);
    }
    return matches;
}

} // namespace Engine
