#pragma once
// Records a run as JSON lines: a header (RecordingHeader), then per frame its time step and the
// input that reached the runtime before it, then an end line.
//
//   {"recording": "input", "format": 1, "game": ..., "seed": ..., ...}   the header
//   {"f": 12, "dt": 0.016684, "in": [["down", 0, 540, 248]]}             frame 12 and its input
//   {"dt": 0.016666666666666666, "n": 30}                                 30 frames without input
//   {"end": true, "frames": 3600}                                         the run ended
//
// The engine calls the static seam functions where input enters it (the event system's pointer
// calls, InputAxes::Set, Social::SetGameShown, Runtime::LoadScene, and Runtime::Step for the
// frame), so whatever drives the game, a window, a script, the bot or a browser, is recorded
// alike once a recorder has begun. Input that arrives while a frame runs comes from the game
// itself, which a replay runs again, so it is not recorded.
//
// Lines go to sinks: files, or any function (a browser build keeps them in a string to offer as
// a download). Frames without input are held back and written as one line (at most MaxRun frames
// a line), so a run cut short by a crash loses at most that many quiet frames.
#include "engine/scenario/RecordedInput.h"
#include "engine/scenario/RecordingHeader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class InputRecorder {
public:
    using Sink = std::function<void(const std::string& line)>;
    static constexpr int MaxRun = 60;

    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Each line, without its line break.
    void AddSink(Sink sink);
    /// Writes the lines to this file too (replacing it); false after logging when it cannot be made.
    bool AddFile(const std::string& path);

    /// Writes the header; from now on this is the active recorder (one at a time).
    void Begin(const RecordingHeader& header);
    /// Writes what is held back and the end line, and stops recording. Begin again starts anew.
    void End();
    /// Writes the quiet frames held back, so the sinks hold every frame run so far (a download
    /// in the middle of a run: it replays as a run cut short).
    void Flush() { FlushRun(); }
    bool IsRecording() const { return _active == this; }
    /// Frames recorded since Begin.
    int64_t Frames() const { return _frames; }
    /// Bytes handed to the sinks, line breaks included.
    size_t Bytes() const { return _bytes; }

    static InputRecorder* Active() { return _active; }

    // The seam. Each does nothing unless a recorder is active and no frame is running.
    static void Pointer(RecordedInput::Kind kind, int pointer, Vector2 point);
    static void Axis(std::string_view name, float value);
    static void Visibility(bool shown);
    static void SceneRequest(const std::string& name);
    static void WindowSize(int width, int height);
    /// A frame of this real length is about to run.
    static void FrameStep(double unscaledDelta);

private:
    static bool Accepting();
    void Add(const RecordedInput& input);
    void Step(double delta);
    void FlushRun();
    void Write(const std::string& line);

    static InputRecorder* _active;
    std::vector<Sink> _sinks;
    std::vector<std::string> _pending;
    int64_t _frames = 0;
    size_t _bytes = 0;
    double _runDelta = 0.0;
    int _runLength = 0;
};

} // namespace Engine
