#pragma once
// The app's --replay: loads a recording, starts the run as the header says (seed, settings in
// memory: the player's stored settings stay untouched), and plays every frame headless or, with
// --window, in a window that takes no input of its own. The trace gets what the recorded run's
// got: the game's lines, and for a recording made in a window its pointer lines too.
#include "engine/scenario/InputReplay.h"

#include <string>
#include <vector>

namespace Engine {
class DesktopPlatform;
class Runtime;
class Trace;
} // namespace Engine

class ReplaySession {
public:
    /// Reads and checks the file and starts the run's state from its header; false after
    /// printing the errors.
    bool Load(const std::string& path);
    bool IsLoaded() const { return _loaded; }
    const Engine::InputReplay& Replay() const { return _replay; }

    /// Plays to the end; writes the last frame's picture to `lastFrame` when not empty. The exit
    /// code: 0, or 1 when a window or the picture could not be made or an error was logged.
    int Run(Engine::Runtime& runtime, Engine::Trace& trace, bool traced, bool watch,
            const std::string& lastFrame);

    /// A warning about the replay (an ignored option): logged now and written into the trace
    /// when the run starts, as the reader's own warnings are.
    void Warn(const std::string& text);

    /// The picture a window shows now, as a PNG; false after logging why.
    static bool WriteWindowFrame(Engine::DesktopPlatform& platform, const std::string& path);

private:
    Engine::InputReplay _replay;
    std::vector<std::string> _warnings;
    bool _loaded = false;
};
