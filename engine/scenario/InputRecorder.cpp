/*
 * Writes a session as text lines: a header, then the frames with their time steps and inputs, then
 * an end line. Inputs arrive through static functions, wait in _pending and are written with the
 * next frame step; frames without input are counted into runs and held back. One recorder at a
 * time is active, and without one the static functions do nothing. Sinks must be added before
 * Begin if they are to get the header.
 */
#include "engine/scenario/InputRecorder.h"

#include "engine/core/Runtime.h"
#include "engine/services/Log.h"

#include <fstream>
#include <memory>

namespace Engine {

// Set by Begin and cleared by End; it is not owned.
InputRecorder* InputRecorder::_active = nullptr;

InputRecorder::~InputRecorder() {
    if (IsRecording()) End();
}

void InputRecorder::AddSink(Sink sink) {
    if (sink) _sinks.push_back(std::move(sink));
}

// Replaces what the file held. Binary mode keeps line ends as a single byte on every platform, in
// step with the count in Write.
bool InputRecorder::AddFile(const std::string& path) {
    // The sink outlives this call and shares the stream, which stays open until the sink is gone.
    auto file = std::make_shared<std::ofstream>(path, std::ios::trunc | std::ios::binary);
    if (!file->is_open()) {
        Log::Error("InputRecorder: cannot write " + path);
        return false;
    }
    // Flushed line by line: after a crash the file holds everything up to the held-back frames.
    AddSink([file](const std::string& line) {
        *file << line << '\n';
        file->flush();
    });
    return true;
}

// The earlier recorder has to end before this one takes over: its End clears _active and releases
// the reproducible hold, which would undo both if it came later.
void InputRecorder::Begin(const RecordingHeader& header) {
    if (_active && _active != this) {
        Log::Warning("InputRecorder: a second recording began; the first one ends here.");
        _active->End();
    }
    _active = this;
    Runtime::HoldReproducible(true);
    _pending.clear();
    _frames = 0;
    _runLength = 0;
    Write(header.ToJson().dump());
}

void InputRecorder::End() {
    if (!IsRecording()) return;
    // The held-back run is older than the end line, so it goes out first.
    FlushRun();
    std::string line = "{\"end\":true,\"frames\":" + std::to_string(_frames);
    // Input after the last frame never reached the game's updates, but it did reach the event
    // system (and a trace), so a replay hands it on too.
    if (!_pending.empty()) {
        line += ",\"in\":[";
        for (size_t i = 0; i < _pending.size(); ++i)
            line += (i ? "," : "") + _pending[i];
        line += "]";
        _pending.clear();
    }
    Write(line + "}");
    _active = nullptr;
    Runtime::HoldReproducible(false);
}

// Input is taken only between frames, so it belongs clearly to the next frame step. Without a
// runtime there is no frame to be inside, and it is accepted.
bool InputRecorder::Accepting() {
    if (!_active) return false;
    Runtime* runtime = Runtime::Current();
    return !runtime || !runtime->InFrame();
}

// Turned into text at once, so nothing from the caller needs to stay alive until the frame is
// written.
void InputRecorder::Add(const RecordedInput& input) {
    _pending.push_back(input.ToText());
}

void InputRecorder::Pointer(RecordedInput::Kind kind, int pointer, Vector2 point) {
    if (!Accepting()) return;
    RecordedInput input;
    input.kind = kind;
    input.pointer = pointer;
    input.point = point;
    _active->Add(input);
}

void InputRecorder::Axis(std::string_view name, float value) {
    if (!Accepting()) return;
    RecordedInput input;
    input.kind = RecordedInput::Kind::Axis;
    input.name = std::string(name);
    input.value = value;
    _active->Add(input);
}

void InputRecorder::Visibility(bool shown) {
    if (!Accepting()) return;
    RecordedInput input;
    input.kind = RecordedInput::Kind::Visible;
    input.shown = shown;
    _active->Add(input);
}

void InputRecorder::SceneRequest(const std::string& name) {
    if (!Accepting()) return;
    RecordedInput input;
    input.kind = RecordedInput::Kind::Scene;
    input.name = name;
    _active->Add(input);
}

void InputRecorder::WindowSize(int width, int height) {
    if (!Accepting()) return;
    RecordedInput input;
    input.kind = RecordedInput::Kind::Size;
    input.width = width;
    input.height = height;
    _active->Add(input);
}

// Has no check for being inside a frame, unlike the input functions, so no step is lost.
void InputRecorder::FrameStep(double unscaledDelta) {
    if (_active) _active->Step(unscaledDelta);
}

// Three steps of 0.5 without input make one run of n 3. If input came before the fourth, that run
// is written first and the fourth gets its own line with f 4, since frames count from 1. Steps are
// compared exactly, so a run never alters a time step, and MaxRun limits how many frames are held
// back.
void InputRecorder::Step(double delta) {
    ++_frames;
    if (_pending.empty() && _runLength > 0 && delta == _runDelta && _runLength < MaxRun) {
        ++_runLength;
        return;
    }
    FlushRun();
    if (_pending.empty()) {
        _runDelta = delta;
        _runLength = 1;
        return;
    }
    std::string line =
        "{\"f\":" + std::to_string(_frames) + ",\"dt\":" + RecordedInput::NumberText(delta) + ",\"in\":[";
    for (size_t i = 0; i < _pending.size(); ++i)
        line += (i ? "," : "") + _pending[i];
    _pending.clear();
    Write(line + "]}");
}

void InputRecorder::FlushRun() {
    if (_runLength == 0) return;
    std::string line = "{\"dt\":" + RecordedInput::NumberText(_runDelta);
    // A run of one leaves n out, so a missing n means a single frame.
    if (_runLength > 1) line += ",\"n\":" + std::to_string(_runLength);
    _runLength = 0;
    Write(line + "}");
}

void InputRecorder::Write(const std::string& line) {
    // The extra byte counts the line end, which the sinks get no copy of and add themselves.
    _bytes += line.size() + 1;
    for (const Sink& sink : _sinks)
        sink(line);
}

} // namespace Engine
