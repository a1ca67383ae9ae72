#pragma once
// Plays a recording (see InputRecorder) back: the header's seed and settings, then frame by frame
// the recorded input handed to the engine as the platform handed it, and a runtime step of the
// recorded length. The settings live in memory for the replay, so the player's stored settings
// are never read or written.
//
// Load checks the whole file first: a line that is not JSON, a frame or input of the wrong shape
// or type, a frame number out of step, anything after the end line, all are errors naming the
// line, and nothing plays. The reader is bounded: a regular file of at most MaxFileBytes, lines of
// at most MaxLineBytes nesting no deeper than content files, at most MaxFrames frames in all. A
// file without an end line is a run cut short (the game crashed or was killed, or the disk
// filled): a warning, and its frames play, up to a last line cut in the middle. Content whose
// hash differs from the header's is a warning.
#include "engine/scenario/RecordedInput.h"
#include "engine/scenario/RecordingHeader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Runtime;

class InputReplay {
public:
    /// Told of each input once it is handed on (a trace of the pointer, a window size change).
    using InputListener = std::function<void(const RecordedInput& input)>;

    InputReplay() = default;
    ~InputReplay();
    InputReplay(const InputReplay&) = delete;
    InputReplay& operator=(const InputReplay&) = delete;

    bool Load(const std::string& text, const std::string& name = "recording");
    bool LoadFile(const std::string& path);
    const std::vector<std::string>& Errors() const { return _errors; }
    const RecordingHeader& Header() const { return _header; }
    /// The recording ends with its end line (it was not cut short).
    bool IsComplete() const { return _complete; }
    int64_t FrameCount() const { return _frameCount; }
    /// The warnings Load and Start gave (also logged), for a caller that reports them again.
    const std::vector<std::string>& Warnings() const { return _warnings; }

    /// Largest recording read: about ten hours of dragging in the window (110 KB a minute).
    static constexpr size_t MaxFileBytes = 64u << 20;
    /// Longest line: a frame's inputs never come near it.
    static constexpr size_t MaxLineBytes = 1u << 20;
    /// Most frames a recording may run, as many as --frames allows.
    static constexpr int64_t MaxFrames = 10'000'000;
    /// Longest recorded frame step in seconds (the platforms clamp theirs far below).
    static constexpr double MaxDelta = 60.0;
    int64_t FramesPlayed() const { return _played; }

    /// Seeds the random generator, puts the header's settings in a store in memory, makes the
    /// runtime reproducible (see Runtime::HoldReproducible) until the replay goes, and warns when
    /// the content differs from the recorded; call before the first frame.
    void Start();
    /// Hands on the next frame's input and runs it; false once every frame has run (the input
    /// after the last frame is handed on then, once).
    bool StepFrame(Runtime& runtime);
    /// Every frame left.
    void Run(Runtime& runtime);
    void SetInputListener(InputListener listener) { _listener = std::move(listener); }

    /// A line of frames as read: its step, how many frames, the input before the first.
    struct Frame {
        double delta = 0.0;
        int64_t count = 1;
        std::vector<RecordedInput> inputs;
    };
    const std::vector<Frame>& Frames() const { return _frames; }
    /// The input of the end line, handed on after the last frame.
    const std::vector<RecordedInput>& Trailing() const { return _trailing; }

private:
    bool Error(int line, const std::string& message);
    void Warn(const std::string& text);
    bool ParseInputs(const nlohmann::json& entry, int line, std::vector<RecordedInput>& inputs);
    void Hand(const std::vector<RecordedInput>& inputs);

    std::string _name;
    RecordingHeader _header;
    std::vector<Frame> _frames;
    std::vector<RecordedInput> _trailing;
    std::vector<std::string> _errors;
    std::vector<std::string> _warnings;
    bool _complete = false;
    int64_t _frameCount = 0;
    size_t _next = 0;
    int64_t _usedOfNext = 0;
    int64_t _played = 0;
    bool _trailingHanded = false;
    bool _holding = false;
    InputListener _listener;
};

} // namespace Engine
