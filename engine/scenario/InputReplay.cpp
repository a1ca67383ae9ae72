/*
 * Turns the text of a recording into a checked list of frames and plays it into a Runtime. Load
 * goes line by line, header first, then frames, then an end line if there is one, and stops at the
 * first error. Start needs a successful Load before it, because it applies the header's seed and
 * settings. StepFrame then walks _frames with the cursor pair _next and _usedOfNext, handing on a
 * line's inputs before its first step. The destructor gives back the hold on the runtime that
 * Start took.
 */
#include "engine/scenario/InputReplay.h"

#include "engine/core/Runtime.h"
#include "engine/data/Assets.h"
#include "engine/data/ContentHash.h"
#include "engine/data/ContentReader.h"
#include "engine/services/InputFile.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"

#include <cmath>
#include <string_view>

namespace Engine {

// Only Start takes the hold, so a replay that was merely loaded leaves the runtime's mode alone.
InputReplay::~InputReplay() {
    if (_holding) Runtime::HoldReproducible(false);
}

bool InputReplay::LoadFile(const std::string& path) {
    std::string text, problem;
    // Only a regular file of bounded size: /dev/zero or a pipe with no writer would never end.
    if (!InputFile::Read(path, MaxFileBytes, text, problem)) {
        // Assigning the whole list drops the errors of an earlier load; Load, which clears them
        // otherwise, is not reached on this path.
        _errors = {path + ": the recording " + problem};
        return false;
    }
    return Load(text, path);
}

// Returns false in every case, so a check can record its message and leave with one return
// statement.
bool InputReplay::Error(int line, const std::string& message) {
    _errors.push_back(_name + ":" + std::to_string(line) + ": " + message);
    return false;
}

// Appends the inputs in file order, which is the order Hand replays them in. A line without "in"
// is valid and has no input. RecordedInput::Parse lets a window side be up to 65536, so the
// tighter limit is applied here: 10000 x 600 passes Parse and fails below.
bool InputReplay::ParseInputs(const nlohmann::json& entry, int line, std::vector<RecordedInput>& inputs) {
    auto in = entry.find("in");
    if (in == entry.end()) return true;
    if (!in->is_array()) return Error(line, "\"in\" is not a list of inputs");
    for (const nlohmann::json& item : *in) {
        RecordedInput input;
        std::string error;
        if (!RecordedInput::Parse(item, input, error)) return Error(line, error);
        if (input.kind == RecordedInput::Kind::Size &&
            (input.width > RecordingHeader::MaxWindowSide || input.height > RecordingHeader::MaxWindowSide))
            return Error(line, "the window size " + std::to_string(input.width) + " x " +
                                   std::to_string(input.height) + " is over " +
                                   std::to_string(RecordingHeader::MaxWindowSide) + " pixels a side");
        inputs.push_back(std::move(input));
    }
    return true;
}

namespace {

// A whole number field within [low, high]; absent leaves value alone. Types are checked before
// any access, so a wrong one is a message and never an exception.
enum class Field { Absent, Fine, Bad };
// A number written as 3.0 is Bad, since the JSON library stores it as floating point. On Bad,
// value may already hold the refused number, so use it only after Fine.
Field WholeField(const nlohmann::json& entry, const char* key, int64_t low, int64_t high, int64_t& value) {
    auto it = entry.find(key);
    if (it == entry.end()) return Field::Absent;
    if (it->is_number_unsigned()) {
        // Compared as unsigned before the cast, because a number of 2^63 or more does not fit
        // int64_t. This relies on high not being negative.
        if (it->get<uint64_t>() > static_cast<uint64_t>(high)) return Field::Bad;
        value = static_cast<int64_t>(it->get<uint64_t>());
        return value >= low ? Field::Fine : Field::Bad;
    }
    if (!it->is_number_integer()) return Field::Bad;
    value = it->get<int64_t>();
    return value >= low && value <= high ? Field::Fine : Field::Bad;
}

} // namespace

bool InputReplay::Load(const std::string& text, const std::string& name) {
    // Everything an earlier load or replay left behind is reset, the play position included, so
    // one object can load again. _holding stays, since it tells what was asked of the runtime and
    // not what was read.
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
    _warnings.clear();

    // LoadFile has already bounded the file, but text can also be passed in directly.
    if (text.size() > MaxFileBytes)
        return Error(1, "the recording is larger than " + std::to_string(MaxFileBytes >> 20) + " MB");
    int number = 0;
    // Doubles as the flag for "end line seen": lines count from 1, so 0 means none yet.
    int endLine = 0;
    bool headerRead = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // True when no newline closes the line. A last line that is whole but lacks its newline
        // still parses and is treated like the others.
        bool cut = end == std::string::npos;
        std::string_view line(text.data() + start, (cut ? text.size() : end) - start);
        start = cut ? text.size() : end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are skipped after being counted, so the numbers in messages match what an
        // editor shows.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        if (line.size() > MaxLineBytes)
            return Error(number, "the line is longer than " + std::to_string(MaxLineBytes >> 10) +
                                     " KB, more than any recording writes");
        nlohmann::json entry;
        // The depth is measured on the raw text, so a line nested too deep never reaches the
        // parser. It is marked as discarded and takes the same path as broken JSON.
        if (ContentReader::NestingDepth(line) > ContentReader::MaxJsonDepth) {
            entry = nlohmann::json(nlohmann::json::value_t::discarded);
        } else {
            entry = nlohmann::json::parse(line, nullptr, false);
        }
        if (entry.is_discarded()) {
            // A broken tail is forgiven only between the header and the end line. The break leaves
            // endLine at 0, so the warning about the missing end line follows as well.
            if (cut && headerRead && !endLine) {
                // The last line of a run killed while writing (or a full disk): play up to it.
                Warn("InputReplay: " + _name + ":" + std::to_string(number) +
                     ": the last line is cut short (the file is truncated); the frames before it are "
                     "replayed.");
                break;
            }
            if (ContentReader::NestingDepth(line) > ContentReader::MaxJsonDepth)
                return Error(number, "the line nests deeper than " +
                                         std::to_string(ContentReader::MaxJsonDepth) +
                                         " levels, which no recording does");
            return Error(number, cut ? "the last line is cut short: the file is truncated"
                                     : "the line is not JSON: " + std::string(line.substr(0, 80)));
        }
        if (!headerRead) {
            std::string error;
            if (!RecordingHeader::FromJson(entry, _header, error)) return Error(number, error);
            headerRead = true;
            continue;
        }
        if (endLine) return Error(number, "a line after the end line (line " + std::to_string(endLine) + ")");
        if (!entry.is_object())
            return Error(number, "a line of a recording is an object, not " + RecordedInput::Brief(entry));
        if (entry.contains("end")) {
            int64_t frames = -1;
            // The count is of frames, not of lines: two single frames and a run with "n": 120 need
            // "frames": 122.
            if (WholeField(entry, "frames", 0, MaxFrames, frames) != Field::Fine || frames != _frameCount)
                return Error(number,
                             "the end line counts " +
                                 (entry.contains("frames") ? RecordedInput::Brief(entry["frames"]) : "no") +
                                 " frames, but the recording holds " + std::to_string(_frameCount));
            if (!ParseInputs(entry, number, _trailing)) return false;
            endLine = number;
            continue;
        }
        Frame frame;
        auto dt = entry.find("dt");
        // The type is checked before any get, which would throw on a text. A step of exactly 0 is
        // allowed.
        if (dt == entry.end() || !dt->is_number() || !std::isfinite(dt->get<double>()) ||
            dt->get<double>() < 0.0 || dt->get<double>() > MaxDelta)
            return Error(number, "a frame needs \"dt\", its time step in seconds (at least 0, at most " +
                                     std::to_string(static_cast<int>(MaxDelta)) + ")");
        frame.delta = dt->get<double>();
        int64_t count = 1;
        Field n = WholeField(entry, "n", 1, MaxFrames, count);
        if (n == Field::Bad)
            return Error(number,
                         "\"n\" is a count of frames of at least 1 and at most " + std::to_string(MaxFrames));
        // Inputs are handed on only before the first frame of a line, so a run has no place for
        // later ones. Even "n": 1 may not stand beside an "in".
        if (n == Field::Fine && entry.contains("in"))
            return Error(number, "a run of frames (\"n\") carries no input");
        frame.count = count;
        int64_t numbered = 0;
        // "f" is optional, and low equals high, so only the next number passes. For a run it
        // numbers the first frame: after one frame and a run of 120, the next line must say 122.
        if (WholeField(entry, "f", _frameCount + 1, _frameCount + 1, numbered) == Field::Bad)
            return Error(number, "the frame is numbered " + RecordedInput::Brief(entry["f"]) +
                                     " where frame " + std::to_string(_frameCount + 1) + " comes next");
        // Both terms are at most MaxFrames here, so the sum cannot overflow.
        if (_frameCount + frame.count > MaxFrames)
            return Error(number, "the recording runs more than " + std::to_string(MaxFrames) + " frames");
        if (!ParseInputs(entry, number, frame.inputs)) return false;
        _frameCount += frame.count;
        _frames.push_back(std::move(frame));
    }
    if (!headerRead) return Error(number + 1, "the recording is empty: it has no header");
    _complete = endLine != 0;
    if (!_complete) {
        Warn("InputReplay: " + _name + " ends after line " + std::to_string(number) +
             " without its end line: the run was cut short; its " + std::to_string(_frameCount) +
             " frame(s) are replayed.");
    }
    return true;
}

void InputReplay::Warn(const std::string& text) {
    Log::Warning(text);
    _warnings.push_back(text);
}

// The guard makes a second call take no second hold. UseMemory has to come before the SetInt
// calls, or the recorded values would go to the player's own store. Other content only warns, and
// the replay goes ahead.
void InputReplay::Start() {
    if (!_holding) Runtime::HoldReproducible(true);
    _holding = true;
    Random::Seed(_header.seed);
    Settings::UseMemory();
    for (const auto& [key, value] : _header.settings)
        Settings::SetInt(key, value);
    std::string hash = ContentHash::Of(Assets::ContentRoot());
    if (hash != _header.contentHash) {
        Warn("InputReplay: " + _name + " was recorded with other content (" + _header.contentHash +
             ", here " + hash + "); the replay may go its own way.");
    }
}

// The listener is called after Apply, so it sees the engine with the input already in effect.
// Apply does nothing for a window size, which makes the listener the way for a caller to follow
// it.
void InputReplay::Hand(const std::vector<RecordedInput>& inputs) {
    for (const RecordedInput& input : inputs) {
        input.Apply();
        if (_listener) _listener(input);
    }
}

// One call runs one frame, not one line. With a count of 3, the first call hands on the inputs and
// steps, the second only steps, and the third steps and moves _next on with _usedOfNext back at 0.
bool InputReplay::StepFrame(Runtime& runtime) {
    if (_next >= _frames.size()) {
        // The closing inputs get no step after them, and the call still returns false. The flag
        // keeps later calls from handing them on again.
        if (!_trailingHanded) {
            _trailingHanded = true;
            Hand(_trailing);
        }
        return false;
    }
    const Frame& frame = _frames[_next];
    if (_usedOfNext == 0) Hand(frame.inputs);
    runtime.Step(frame.delta);
    ++_played;
    if (++_usedOfNext >= frame.count) {
        ++_next;
        _usedOfNext = 0;
    }
    return true;
}

// The call that returns false is also the one that hands on the closing inputs, so the loop must
// not stop earlier by counting frames.
void InputReplay::Run(Runtime& runtime) {
    while (StepFrame(runtime)) {
    }
}

} // namespace Engine
