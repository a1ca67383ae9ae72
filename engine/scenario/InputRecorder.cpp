#include "engine/scenario/InputRecorder.h"

#include "engine/core/Runtime.h"
#include "engine/scenario/InputReplay.h"
#include "engine/services/Log.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

// Set by Begin and cleared by End; it is not owned.
InputRecorder* InputRecorder::_active = nullptr;

InputRecorder::~InputRecorder() {
    if (IsRecording()) End();
}

void InputRecorder::AddSink(Sink sink) {
    if (sink) _sinks.push_back(std::move(sink));
}

namespace {

// A recording file written line by line (after a crash it holds everything up to the held-back
// frames). The first failed write or close is said once, naming the file and the line; the run
// goes on without the file.
class FileSink {
public:
    explicit FileSink(std::string path) : _path(std::move(path)) {
        _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
        if (_fd < 0) _openError = std::strerror(errno);
        if (_fd >= 0) {
            struct stat info {};
            // A pipe is fine to write to (a reader takes the lines); blocking it must not be.
            if (::fstat(_fd, &info) == 0 && S_ISREG(info.st_mode)) ::fcntl(_fd, F_SETFL, 0);
        }
    }
    ~FileSink() {
        if (_fd >= 0 && ::close(_fd) != 0) Fail("cannot close it", std::strerror(errno));
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool IsOpen() const { return _fd >= 0; }
    const std::string& OpenError() const { return _openError; }

    void Write(const std::string& line) {
        ++_lines;
        if (_fd < 0) return;
        std::string text = line + '\n';
        size_t done = 0;
        while (done < text.size()) {
            ssize_t written = ::write(_fd, text.data() + done, text.size() - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                std::string why = written < 0 ? std::strerror(errno) : "nothing written";
                ::close(_fd);
                _fd = -1;
                return Fail("cannot write line " + std::to_string(_lines), why);
            }
            done += static_cast<size_t>(written);
        }
    }

private:
    void Fail(const std::string& what, const std::string& why) {
        Log::Error("InputRecorder: " + _path + ": " + what + " (" + why +
                   "); the recording stops there and the game goes on.");
    }

    std::string _path;
    std::string _openError;
    int _fd = -1;
    int64_t _lines = 0;
};

} // namespace

bool InputRecorder::AddFile(const std::string& path) {
    auto file = std::make_shared<FileSink>(path);
    if (!file->IsOpen()) {
        Log::Error("InputRecorder: cannot write " + path + " (" + file->OpenError() + ")");
        return false;
    }
    AddSink([file](const std::string& line) { file->Write(line); });
    return true;
}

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
    Write(header.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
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
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return; // never handed on, never readable
    RecordedInput input;
    input.kind = kind;
    input.pointer = pointer;
    input.point = point;
    _active->Add(input);
}

void InputRecorder::Axis(std::string_view name, float value) {
    if (!Accepting()) return;
    if (!std::isfinite(value)) return;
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
    // A hidden or minimised window reports no size worth replaying (and a reader refuses it).
    if (width < 1 || height < 1 || width > RecordingHeader::MaxWindowSide ||
        height > RecordingHeader::MaxWindowSide)
        return;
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

void InputRecorder::Step(double delta) {
    ++_frames;
    // Written as a reader takes it: a step that is not finite or is longer than a replay allows
    // (the platforms clamp theirs far below) is written as that longest step.
    if (!(delta >= 0.0)) delta = 0.0;
    if (delta > InputReplay::MaxDelta) delta = InputReplay::MaxDelta;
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
