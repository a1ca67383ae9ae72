/*
 * Turns the text of a recording into a list of timed frames and drives a Runtime through them one
 * step at a time. LoadFile passes the bytes to Load, which walks the lines once and fills the
 * frames, the trailing input and the frame total; Start then prepares the generator, the settings
 * and the runtime, and StepFrame consumes the list. A run of quiet frames stays one entry, so the
 * position is a pair: the entry in _next and the frames already taken from it in _usedOfNext. Load
 * clears that list, so it must not be called while StepFrame is at work.
 */
#include "engine/scenario/InputReplay.h"

#include "engine/core/Runtime.h"
#include "engine/data/Assets.h"
#include "engine/data/ContentHash.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace Engine {

InputReplay::~InputReplay() {
    // Releases only a hold that Start took, so a replay that was loaded but never started leaves
    // the runtime alone.
    if (_holding) Runtime::HoldReproducible(false);
}

bool InputReplay::LoadFile(const std::string& path) {
    // Binary mode passes the bytes on as they are; Load itself drops the carriage return of a
    // Windows line break.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        _errors = {path + ": cannot open the recording"};
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Load(text.str(), path);
}

bool InputReplay::Error(int line, const std::string& message) {
    _errors.push_back(_name + ":" + std::to_string(line) + ": " + message);
    return false;
}

bool InputReplay::ParseInputs(const nlohmann::json& entry, int line, std::vector<RecordedInput>& inputs) {
    if (!entry.contains("in")) return true;
    if (!entry["in"].is_array()) return Error(line, "\"in\" is not a list of inputs");
    for (const nlohmann::json& item : entry["in"]) {
        RecordedInput input;
        std::string error;
        if (!RecordedInput::Parse(item, input, error)) return Error(line, error);
        inputs.push_back(std::move(input));
    }
    return true;
}

bool InputReplay::Load(const std::string& text, const std::string& name) {
    // Everything a former load or replay left is reset, the position included, so one object can
    // load several recordings in turn.
    _name = name;
    _errors.clear();
    _frames.clear();
    _trailing.clear();
    _complete = false;
    _frameCount = 0;
    _next = 0;
    _usedOfNext = 0;
    _played = 0;
    _trailingHanded = false;

    int number = 0;
    // Doubles as the flag that the end line was seen: line numbers start at 1, so 0 means not yet.
    int endLine = 0;
    bool headerRead = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Without a line break this is the last line of the text. It is still accepted when it
        // parses; only a failed parse is then reported as truncation instead of bad JSON.
        bool cut = end == std::string::npos;
        std::string line = text.substr(start, cut ? std::string::npos : end - start);
        start = cut ? text.size() : end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_discarded()) {
            return Error(number, cut ? "the last line is cut short: the file is truncated"
                                     : "the line is not JSON: " + line.substr(0, 80));
        }
        if (!headerRead) {
            std::string error;
            if (!RecordingHeader::FromJson(entry, _header, error)) return Error(number, error);
            headerRead = true;
            continue;
        }
        if (endLine) return Error(number, "a line after the end line (line " + std::to_string(endLine) + ")");
        if (!entry.is_object())
            return Error(number, "a line of a recording is an object, not " + entry.dump());
        if (entry.contains("end")) {
            // The count must equal the sum over the frame lines: frame 1, a run of n = 30 and one
            // more frame make 32.
            if (!entry.contains("frames") || !entry["frames"].is_number_integer() ||
                entry["frames"].get<int64_t>() != _frameCount)
                return Error(number, "the end line counts " +
                                         (entry.contains("frames") ? entry["frames"].dump() : "no") +
                                         " frames, but the recording holds " + std::to_string(_frameCount));
            if (!ParseInputs(entry, number, _trailing)) return false;
            endLine = number;
            continue;
        }
        Frame frame;
        if (!entry.contains("dt") || !entry["dt"].is_number() || !std::isfinite(entry["dt"].get<double>()) ||
            entry["dt"].get<double>() < 0.0)
            return Error(number, "a frame needs \"dt\", its time step in seconds (at least 0)");
        frame.delta = entry["dt"].get<double>();
        if (entry.contains("n")) {
            if (!entry["n"].is_number_integer() || entry["n"].get<int64_t>() < 1)
                return Error(number, "\"n\" is a count of frames of at least 1");
            // StepFrame hands out an entry's input before its first frame only, so input needs a
            // line for its own frame.
            if (entry.contains("in")) return Error(number, "a run of frames (\"n\") carries no input");
            frame.count = entry["n"].get<int64_t>();
        }
        if (entry.contains("f")) {
            // The number is optional, but when given it must continue the count: after frame 12
            // and a run of 30, _frameCount is 42 and the next line may only say 43.
            if (!entry["f"].is_number_integer() || entry["f"].get<int64_t>() != _frameCount + 1)
                return Error(number, "the frame is numbered " + entry["f"].dump() + " where frame " +
                                         std::to_string(_frameCount + 1) + " comes next");
        }
        if (!ParseInputs(entry, number, frame.inputs)) return false;
        _frameCount += frame.count;
        _frames.push_back(std::move(frame));
    }
    if (!headerRead) return Error(number + 1, "the recording is empty: it has no header");
    _complete = endLine != 0;
    if (!_complete) {
        Log::Warning("InputReplay: " + _name + " ends after line " + std::to_string(number) +
                     " without its end line: the run was cut short; its " + std::to_string(_frameCount) +
                     " frame(s) are replayed.");
    }
    return true;
}

void InputReplay::Start() {
    // The hold is taken once even if Start is called again, to match the single release in the
    // destructor.
    if (!_holding) Runtime::HoldReproducible(true);
    _holding = true;
    Random::Seed(_header.seed);
    // The store is switched before the values are set, or they would go into the player's own
    // settings.
    Settings::UseMemory();
    for (const auto& [key, value] : _header.settings)
        Settings::SetInt(key, value);
    std::string hash = ContentHash::Of(Assets::ContentRoot());
    if (hash != _header.contentHash) {
        Log::Warning("InputReplay: " + _name + " was recorded with other content (" + _header.contentHash +
                     ", here " + hash + "); the replay may go its own way.");
    }
}

void InputReplay::Hand(const std::vector<RecordedInput>& inputs) {
    for (const RecordedInput& input : inputs) {
        // The listener hears of an input after it is applied. For a window size Apply does
        // nothing, so acting on it is left to the listener.
        input.Apply();
        if (_listener) _listener(input);
    }
}

bool InputReplay::StepFrame(Runtime& runtime) {
    if (_next >= _frames.size()) {
        if (!_trailingHanded) {
            _trailingHanded = true;
            Hand(_trailing);
        }
        return false;
    }
    const Frame& frame = _frames[_next];
    // With a count of 30 this holds on the first of 30 calls; the 30th raises _usedOfNext to 30,
    // which moves on to the next entry.
    if (_usedOfNext == 0) Hand(frame.inputs);
    runtime.Step(frame.delta);
    ++_played;
    if (++_usedOfNext >= frame.count) {
        ++_next;
        _usedOfNext = 0;
    }
    return true;
}

void InputReplay::Run(Runtime& runtime) {
    while (StepFrame(runtime)) {
    }
}

} // namespace Engine
