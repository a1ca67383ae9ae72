#pragma once
// Drives a headless game from a script, one command per line ('#' starts a comment):
//
//   tap TARGET                   press and release on the target (two frames)
//   press TARGET                 press on the target (one frame)
//   release                      release the pointer where it is (one frame)
//   drag TARGET DX DY FRAMES     press on the target, then move by DX, DY pixels spread over
//                                FRAMES frames; the pointer stays down
//   move DX DY                   move the pressed pointer by DX, DY (one frame)
//   frames N                     run N frames
//   seconds S                    run frames for S seconds of real time (game time may stand still)
//   joystick H V                 set the axes "Horizontal" and "Vertical"
//   visible true|false           the game is shown or hidden (the social layer's callback)
//   scene NAME                   load a scene by name (one frame)
//   inspect PATH                 write the object's flags, pose and fields into the trace
//   settings                     write the stored settings into the trace
//   screenshot FILE              write what is drawn to a PNG (where a renderer is attached)
//
// TARGET is an object path from a scene root ("Canvas/Shop/BuyButton") or a screen point "X Y"
// in reference pixels. A tap lands on the centre of an element's screen rectangle or of the
// projection of a collider's bounds. A bad line is an error naming its number; so is a target
// that cannot be found when its line runs.
#include "engine/math/Vector.h"
#include "engine/scenario/Trace.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Runtime;
class SceneObject;

class ScenarioRunner {
public:
    ScenarioRunner(Runtime& runtime, Trace& trace, double frameSeconds = 1.0 / 60.0);

    /// Parses a script; false with errors when any line is bad (nothing runs then).
    bool Load(const std::string& text, const std::string& name = "script");
    bool LoadFile(const std::string& path);

    /// Longest script read; a longer file is refused.
    static constexpr size_t MaxScriptBytes = 1 << 20;
    /// Most frames one command may run (about four and a half hours at 60 frames a second).
    static constexpr double MaxFrames = 1e6;
    /// Most frames a whole script may run, as many as --frames allows; SetFrameLimit lowers it.
    static constexpr int64_t MaxTotalFrames = 10'000'000;
    void SetFrameLimit(int64_t frames) { _frameLimit = frames; }
    /// Largest screen offset, point or axis value a script may give.
    static constexpr double MaxCoordinate = 1e6;
    /// Runs the loaded commands; false at the first command that fails. The settings are written
    /// into the trace at the end either way.
    bool Run();

    const std::vector<std::string>& Errors() const { return _errors; }
    void SetScreenshotHandler(std::function<bool(const std::string& path)> handler) {
        _screenshot = std::move(handler);
    }

    /// Where a tap on the object lands, in reference pixels; false when it has neither a screen
    /// rectangle nor a collider in view.
    static bool ScreenPointOf(const SceneObject& object, Vector2& point);

private:
    struct Target {
        bool isPoint = false;
        Vector2 point{0.0f};
        std::string path;
    };
    struct Command {
        int line = 0;
        std::string verb;
        Target target;
        std::vector<double> numbers;
        std::string text;
    };

    bool Parse(const std::string& line, int number, Command& command);
    bool Execute(const Command& command);
    bool Resolve(const Command& command, Vector2& point);
    void Frames(int count);
    void Fail(const Command& command, const std::string& message);

    Runtime& _runtime;
    Trace& _trace;
    double _frameSeconds;
    std::string _name;
    std::vector<Command> _commands;
    std::vector<std::string> _errors;
    std::function<bool(const std::string&)> _screenshot;
    Vector2 _pointer{0.0f};
    bool _down = false;
    int64_t _frameLimit = MaxTotalFrames;
    int64_t _framesRun = 0;
    bool _overLimit = false;
};

} // namespace Engine
