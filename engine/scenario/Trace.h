#pragma once
// The record of a scripted run: JSON lines of every log line, analytics event, sound and scene
// load, and what scripts ask to inspect, each with its frame number and game time. Written to the
// file (when one is given) as it happens, and kept in memory for readers in the same process unless
// told not to: a long session that only streams to a file then holds nothing.
#include "engine/core/Event.h"
#include "engine/platform/PointerReport.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Engine {

class Runtime;

class Trace {
public:
    explicit Trace(Runtime& runtime);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    /// Also writes every entry to this file; false (after logging) when it cannot be opened.
    bool Open(const std::string& path);
    /// Whether entries are also kept for Entries and OfKind (the default). Off, a trace without a
    /// file does no work at all.
    void SetKeepEntries(bool keep) { _keep = keep; }
    /// Adds frame, time and kind to the entry and records it.
    void Write(const std::string& kind, nlohmann::json entry);
    /// A pointer event handed to the game ("kind": "pointer"; "over" for presses and releases),
    /// with the frame that delivers it: the next one when reported between frames.
    void WritePointer(const PointerReport& report);
    const std::vector<nlohmann::json>& Entries() const { return _entries; }
    /// Entries of one kind.
    std::vector<nlohmann::json> OfKind(const std::string& kind) const;

private:
    /// After a write: false (said once, the file closed) when the file no longer takes lines.
    bool CheckFile();

    Runtime& _runtime;
    std::vector<nlohmann::json> _entries;
    std::ofstream _file;
    std::string _path;
    int64_t _lines = 0;
    Subscription _sceneSubscription;
    bool _writing = false;
    bool _keep = true;
};

} // namespace Engine
