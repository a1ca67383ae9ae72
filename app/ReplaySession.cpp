/*
 * Plays a loaded recording through the runtime, either in a window or headless, and turns the
 * outcome into an exit code. Load comes first, because Run takes its header, warnings and frames
 * from the same `_replay`; Warn belongs between the two. Run writes the collected warnings to the
 * trace, installs a listener that follows the recorded input, plays the frames and then makes the
 * last picture if one is wanted.
 */
#include "ReplaySession.h"

#include "engine/core/Runtime.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <cstdio>

// main calls this before it creates the runtime, and skips its own seeding and settings setup once
// IsLoaded is true. That is why Start belongs here and not in Run.
bool ReplaySession::Load(const std::string& path) {
    if (!_replay.LoadFile(path)) {
        for (const std::string& error : _replay.Errors())
            std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return false;
    }
    _replay.Start();
    _loaded = true;
    return true;
}

// Static because main also uses it after a live window run, where no recording is loaded.
bool ReplaySession::WriteWindowFrame(Engine::DesktopPlatform& platform, const std::string& path) {
    // Nothing has changed since the last frame was drawn, so drawing again gives its picture.
    platform.Draw();
    Engine::PixelBuffer pixels = platform.ReadPixels();
    if (pixels.IsEmpty()) {
        Engine::Log::Error("velmora: the window draws nothing, so there is no picture for " + path);
        return false;
    }
    return pixels.WritePng(path);
}

// Run copies the list when it begins, so a warning added later reaches the log but not the trace.
void ReplaySession::Warn(const std::string& text) {
    Engine::Log::Warning(text);
    _warnings.push_back(text);
}

int ReplaySession::Run(Engine::Runtime& runtime, Engine::Trace& trace, bool traced, bool watch,
                       const std::string& lastFrame) {
    // Said before the trace was open: the trace holds every log line, these too.
    std::vector<std::string> said = _replay.Warnings();
    // The reader's warnings go first, in the order they arose: Load runs before main can call
    // Warn.
    said.insert(said.end(), _warnings.begin(), _warnings.end());
    for (const std::string& text : said)
        trace.Write("log", {{"level", Engine::LogLevelName(Engine::LogLevel::Warning)}, {"text", text}});
    const Engine::RecordingHeader& header = _replay.Header();
    // Each side falls back on its own, to the 540 x 960 that main records for headless runs: a
    // header with width 0 and height 800 gives 540 x 800.
    int width = header.width > 0 ? header.width : 540;
    int height = header.height > 0 ? header.height : 960;
    // A window's trace has each pointer event with what it was over; so has the replay's. The last
    // picture is drawn at the size the window had last.
    bool tracePointers = traced && (header.source == "window" || header.source == "browser");
    // Holds references to Run's locals, so it is only valid while Run is active. After a start at
    // 450 x 800, a recorded change to 900 x 1600 makes the headless picture 900 x 1600.
    _replay.SetInputListener([&trace, tracePointers, &width, &height](const Engine::RecordedInput& input) {
        if (input.kind == Engine::RecordedInput::Kind::Size) {
            width = input.width;
            height = input.height;
        }
        // Comes after the size update, so an untraced replay still follows the size.
        if (!tracePointers || !input.IsPointer()) return;
        using Action = Engine::PointerReport::Action;
        Action action = input.kind == Engine::RecordedInput::Kind::Down   ? Action::Down
                        : input.kind == Engine::RecordedInput::Kind::Move ? Action::Move
                                                                          : Action::Up;
        trace.WritePointer(Engine::PointerReport::Of(action, input.pointer, input.point));
    });
    // Starts true so that a run with no picture requested does not count as failed.
    bool pictured = true;
    if (watch) {
        Engine::DesktopPlatform platform;
        // A live click would mix into the recorded input and lead the game away from the recorded
        // run.
        platform.SetInputEnabled(false);
        Engine::DesktopOptions options;
        options.width = width;
        options.height = height;
        if (!platform.Start(options)) {
            std::fputs("velmora: no window could be opened; replay without --window to play headless\n",
                       stderr);
            return 1;
        }
        // The number passed to the callback is ignored: the replay advances itself by one frame
        // per call.
        platform.Run(runtime, {},
                     [this](Engine::Runtime& running, double) { return _replay.StepFrame(running); });
        // Closed early, the rest is not played: the picture is of where the window stopped.
        if (!lastFrame.empty()) pictured = WriteWindowFrame(platform, lastFrame);
    } else {
        // Plays without drawing. By the time it returns, the listener has left the final size in
        // `width` and `height`, which the checks below rely on.
        _replay.Run(runtime);
        if (!lastFrame.empty() &&
            (width > Engine::PixelBuffer::MaxSide || height > Engine::PixelBuffer::MaxSide)) {
            Engine::Log::Error("velmora: the last frame would be " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels, more than " +
                               std::to_string(Engine::PixelBuffer::MaxSide) +
                               " a side; no picture is written to " + lastFrame);
            pictured = false;
        } else if (!lastFrame.empty()) {
            // Started only now, at the final size, so a replay without a picture needs no drawing
            // context.
            Engine::HeadlessPlatform screen;
            pictured = screen.Start(width, height);
            if (pictured) {
                screen.RenderFrame();
                pictured = screen.WriteScreenshot(lastFrame);
            }
        }
    }
    // A script's run ends with the settings in its trace.
    if (traced && header.source == "script")
        trace.Write("settings", {{"values", Engine::Settings::Store().Values()}, {"atExit", true}});
    // A window closed early shows here, as in "replayed 120 of 300", but does not by itself make
    // the exit code 1.
    std::printf("replayed %lld of %lld frame(s) of %s\n", static_cast<long long>(_replay.FramesPlayed()),
                static_cast<long long>(_replay.FrameCount()), header.game.c_str());
    return pictured && Engine::Log::Count(Engine::LogLevel::Error) == 0 ? 0 : 1;
}
