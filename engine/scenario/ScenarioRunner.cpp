/*
 * Runs a text script of commands against a Runtime. Load strips comments and parses every line,
 * gathering the errors of all of them; Run executes the commands in order only if there were none,
 * and stops at the first that fails. Execute turns a verb into pointer events, axis values, a
 * scene load or a line in the trace, and Frames advances the runtime by a fixed step. _pointer and
 * _down carry a held pointer from one command to the next, and _framesRun counts over the whole
 * script against _frameLimit.
 */
#include "engine/scenario/ScenarioRunner.h"

#include "engine/services/InputFile.h"

#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/Social.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputAxes.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {

namespace {

// A script drives a single pointer, so a new press has to lift the one before it.
constexpr int PointerId = 0;

// The whole token must be a number: "12px" leaves end at 'p' and fails. The empty check is needed
// because strtod reads nothing from "" and also ends at the terminator. "inf", "nan" and 1e999 are
// caught by isfinite.
bool ParseDouble(const std::string& token, double& out) {
    if (token.empty()) return false;
    char* end = nullptr;
    out = std::strtod(token.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// %.10g prints a whole limit of up to ten digits plainly, where std::to_string would add six
// decimals.
std::string Limit(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

nlohmann::json VectorJson(const Vector3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

} // namespace

// A step that is zero, negative or not a number becomes 1/60 of a second. Parse and Execute divide
// by _frameSeconds and rely on it being positive.
ScenarioRunner::ScenarioRunner(Runtime& runtime, Trace& trace, double frameSeconds)
    : _runtime(runtime), _trace(trace), _frameSeconds(frameSeconds > 0.0 ? frameSeconds : 1.0 / 60.0) {}

bool ScenarioRunner::LoadFile(const std::string& path) {
    _errors.clear();
    std::string text, problem;
    InputFile::Failure failure = InputFile::Failure::None;
    // A folder reads as an empty script and a device or pipe never ends: only a regular file.
    if (!InputFile::Read(path, MaxScriptBytes, text, problem, &failure)) {
        // The message for a file that cannot be opened brings its own opening bracket and takes
        // what follows the first one in problem. If there is none, find gives npos, npos + 1 wraps
        // to 0, and the whole text is used.
        if (failure == InputFile::Failure::NotRegular)
            _errors.push_back(path + ": not a regular file, so not a script");
        else if (failure == InputFile::Failure::TooLarge)
            _errors.push_back(path + ": longer than " + std::to_string(MaxScriptBytes >> 10) +
                              " KB, more than any script");
        else if (failure == InputFile::Failure::CannotOpen)
            _errors.push_back(path + ": cannot open the script (" + problem.substr(problem.find('(') + 1));
        else
            _errors.push_back(path + ": the script " + problem);
        return false;
    }
    return Load(text, path);
}

// A bad line does not end the loop, so one load reports every faulty line. Good lines are still
// stored beside the errors, but Run executes nothing while _errors holds any.
bool ScenarioRunner::Load(const std::string& text, const std::string& name) {
    _name = name;
    _commands.clear();
    _errors.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A '#' starts a comment anywhere in a line, even within a word, so an object path or file
        // name containing one cannot be written in a script.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // The cast is needed because isspace is undefined for negative char values, which bytes
        // outside ASCII can be. An empty line passes too, and so does a lone '\r' from a file with
        // Windows line ends.
        if (std::all_of(line.begin(), line.end(),
                        [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
            continue;
        Command command;
        if (Parse(line, number, command)) _commands.push_back(std::move(command));
    }
    return _errors.empty();
}

// Words are split at whitespace with no quoting, so a path cannot contain a space. On failure
// command may be partly filled, and Load then drops it.
bool ScenarioRunner::Parse(const std::string& line, int number, Command& command) {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string token; words >> token;)
        tokens.push_back(token);
    command.line = number;
    if (tokens.empty()) return false; // only whitespace: skipped by the caller
    command.verb = tokens[0];
    auto error = [&](const std::string& message) {
        _errors.push_back(_name + ":" + std::to_string(number) + ": " + message + " (in \"" + line + "\")");
        return false;
    };
    // A target is a path, or two numbers; the numbers after it follow.
    auto readTarget = [&](size_t at, size_t numbersAfter) -> bool {
        double x = 0, y = 0;
        size_t next = at + 1;
        // The exact token count decides between point and path. "drag 100 200 30 40 10" has six
        // tokens, 1 + 2 + 3, so it starts at a point. "drag 5 30 40 10" has five, so 5 is taken as
        // the path of an object although it reads as a number.
        if (tokens.size() > at + 1 && ParseDouble(tokens[at], x) && ParseDouble(tokens[at + 1], y) &&
            tokens.size() == at + 2 + numbersAfter) {
            command.target.isPoint = true;
            command.target.point = Vector2(static_cast<float>(x), static_cast<float>(y));
            next = at + 2;
        } else if (tokens.size() > at) {
            command.target.path = tokens[at];
        } else {
            return error("\"" + command.verb + "\" needs an object path or a screen point");
        }
        if (tokens.size() != next + numbersAfter) {
            return error("\"" + command.verb + "\" takes " + std::to_string(numbersAfter) +
                         " number(s) after its target");
        }
        // Checked only for a point: with a path, x and y may hold whatever the attempts to parse a
        // number left in them.
        if (command.target.isPoint && (std::fabs(x) > MaxCoordinate || std::fabs(y) > MaxCoordinate))
            return error("the screen point is outside " + Limit(MaxCoordinate));
        for (size_t i = next; i < tokens.size(); ++i) {
            double value = 0;
            if (!ParseDouble(tokens[i], value)) return error("\"" + tokens[i] + "\" is not a number");
            if (std::fabs(value) > MaxCoordinate)
                return error("\"" + tokens[i] + "\" is outside " + Limit(MaxCoordinate));
            command.numbers.push_back(value);
        }
        return true;
    };
    // The verb itself is a token, hence count + 1.
    auto readNumbers = [&](size_t count) -> bool {
        if (tokens.size() != count + 1)
            return error("\"" + command.verb + "\" takes " + std::to_string(count) + " number(s)");
        for (size_t i = 1; i < tokens.size(); ++i) {
            double value = 0;
            if (!ParseDouble(tokens[i], value)) return error("\"" + tokens[i] + "\" is not a number");
            if (std::fabs(value) > MaxCoordinate)
                return error("\"" + tokens[i] + "\" is outside " + Limit(MaxCoordinate));
            command.numbers.push_back(value);
        }
        return true;
    };
    auto readText = [&](bool optional) -> bool {
        if (tokens.size() != 2 && !(optional && tokens.size() == 1))
            return error("\"" + command.verb + "\" takes one word");
        if (tokens.size() == 2) command.text = tokens[1];
        return true;
    };

    const std::string& verb = command.verb;
    if (verb == "tap" || verb == "press") return readTarget(1, 0);
    if (verb == "drag") {
        if (!readTarget(1, 3)) return false;
        // The numbers are dx, dy and the frame count. Execute casts the count to int and divides
        // by it, so it must be whole, within bounds and not zero.
        if (command.numbers[2] < 1 || command.numbers[2] > MaxFrames ||
            command.numbers[2] != std::floor(command.numbers[2])) {
            return error("the frame count of a drag is a whole number from 1 to " + Limit(MaxFrames));
        }
        return true;
    }
    if (verb == "release" || verb == "settings") {
        if (tokens.size() != 1) return error("\"" + verb + "\" takes nothing");
        return true;
    }
    if (verb == "move" || verb == "joystick") return readNumbers(2);
    if (verb == "frames" || verb == "seconds") {
        if (!tokens.empty() && tokens.size() == 2) {
            // Frames are whole and seconds become frames: both are bounded before any cast.
            double value = 0;
            if (!ParseDouble(tokens[1], value)) return error("\"" + tokens[1] + "\" is not a number");
            // Seconds are rounded up to whole frames. At 1/60, 0.5 gives 30 and 0.51 gives 30.6,
            // so 31. Taking off 1e-9 keeps a quotient that rounding left just above 30 from
            // costing an extra frame. Execute repeats this formula, and the two must stay equal
            // for the bound to hold.
            double frames = verb == "frames" ? value : std::ceil(value / _frameSeconds - 1e-9);
            if (value < 0 || frames > MaxFrames)
                return error("\"" + verb + "\" takes " +
                             (verb == "frames" ? "a number of frames" : "seconds") + " from 0 to " +
                             (verb == "frames" ? Limit(MaxFrames) : Limit(MaxFrames * _frameSeconds)));
            if (verb == "frames" && value != std::floor(value))
                return error("\"frames\" takes a whole number, not " + tokens[1]);
            command.numbers.push_back(value);
            return true;
        }
        // Reached only with the wrong number of tokens, so this call always fails and is made for
        // its message.
        return readNumbers(1);
    }
    if (verb == "visible") {
        if (!readText(false)) return false;
        if (command.text != "true" && command.text != "false")
            return error("\"visible\" takes true or false");
        return true;
    }
    // Only the shape is checked here. Whether the scene or object exists shows when the command
    // runs, as earlier commands may change that.
    if (verb == "scene" || verb == "inspect" || verb == "screenshot") return readText(false);
    return error("unknown command \"" + verb + "\"");
}

// For faults while running; unlike parse errors, they are also logged. The entry in _errors makes
// a further Run execute nothing until a script is loaded again.
void ScenarioRunner::Fail(const Command& command, const std::string& message) {
    std::string text = _name + ":" + std::to_string(command.line) + ": " + message;
    _errors.push_back(text);
    Log::Error("Scenario: " + text);
}

// The limit is tested before each step, so a script may use exactly _frameLimit frames, and the
// next one sets _overLimit instead of running. The caller is not interrupted; Run looks at the
// flag after the command.
void ScenarioRunner::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        if (_framesRun >= _frameLimit) {
            _overLimit = true;
            return;
        }
        ++_framesRun;
        _runtime.Step(_frameSeconds);
    }
}

// An interface element on a canvas gives the centre of its screen rectangle. Anything else needs a
// collider and a main camera, and gives the centre of the collider's bounds as projected. A
// RectTransform without a canvas falls through to the collider. On false, point is left as it was.
bool ScenarioRunner::ScreenPointOf(const SceneObject& object, Vector2& point) {
    if (auto* rect = ComponentCast::To<RectTransform>(&object.GetTransform())) {
        if (rect->GetCanvas()) {
            point = rect->ScreenRect().Center();
            return true;
        }
    }
    Camera* camera = Camera::Main();
    if (auto* collider = object.GetComponent<Collider>(); collider && camera) {
        MeshBounds bounds = collider->Bounds();
        Vector3 screen = camera->WorldToScreenPoint((bounds.min + bounds.max) * 0.5f);
        if (screen.z <= 0.0f) return false; // behind the camera
        point = Vector2(screen.x, screen.y);
        return true;
    }
    return false;
}

// A path is looked up when the command runs, so it refers to the scene active then and to where
// the object is at that moment.
bool ScenarioRunner::Resolve(const Command& command, Vector2& point) {
    if (command.target.isPoint) {
        point = command.target.point;
        return true;
    }
    SceneObject* object = _runtime.ActiveScene().Find(command.target.path);
    if (!object) {
        Fail(command,
             "no object at \"" + command.target.path + "\" in scene \"" + _runtime.ActiveSceneName() + "\"");
        return false;
    }
    if (!ScreenPointOf(*object, point)) {
        Fail(command,
             "\"" + command.target.path + "\" has neither a screen rectangle nor a collider in view");
        return false;
    }
    return true;
}

bool ScenarioRunner::Execute(const Command& command) {
    EventSystem* events = EventSystem::Current();
    const std::string& verb = command.verb;
    Vector2 point{0.0f};
    if (verb == "tap" || verb == "press" || verb == "drag") {
        // The target is resolved before anything is sent, so a command that fails here leaves a
        // held pointer as it was.
        if (!Resolve(command, point)) return false;
        // A pointer still held from a press or drag is lifted where it last was, so the engine
        // does not get a second down without an up between.
        if (_down) events->PointerUp(PointerId, _pointer);
        _pointer = point;
        _down = true;
        events->PointerDown(PointerId, point);
        // One step with the pointer down lets the game react to the press before a tap lifts it or
        // a drag moves it.
        Frames(1);
        if (verb == "tap") {
            events->PointerUp(PointerId, point);
            _down = false;
            Frames(1);
        } else if (verb == "drag") {
            int frames = static_cast<int>(command.numbers[2]);
            Vector2 start = point;
            Vector2 delta(static_cast<float>(command.numbers[0]), static_cast<float>(command.numbers[1]));
            for (int i = 1; i <= frames; ++i) {
                // Each position is worked out from the start and not added to the last, so
                // rounding does not build up. A drag by 30, 0 over 3 frames moves to 10, 20 and 30
                // to the right of the start. The pointer stays down afterwards, until a release or
                // a new press.
                _pointer = start + delta * (static_cast<float>(i) / static_cast<float>(frames));
                events->PointerMove(PointerId, _pointer);
                Frames(1);
            }
        }
        return true;
    }
    if (verb == "release") {
        events->PointerUp(PointerId, _pointer);
        _down = false;
        Frames(1);
        return true;
    }
    if (verb == "move") {
        // The offset is relative to where the last pointer command left off, and _pointer keeps
        // the new place for the next move or release.
        _pointer += Vector2(static_cast<float>(command.numbers[0]), static_cast<float>(command.numbers[1]));
        events->PointerMove(PointerId, _pointer);
        Frames(1);
        return true;
    }
    if (verb == "frames") {
        Frames(static_cast<int>(command.numbers[0]));
        return true;
    }
    if (verb == "seconds") {
        // Parse has bounded the result of this same formula, so the cast to int cannot overflow.
        Frames(static_cast<int>(std::ceil(command.numbers[0] / _frameSeconds - 1e-9)));
        return true;
    }
    if (verb == "joystick") {
        // No frame runs here, so the game first steps with these values in a later command that
        // runs frames.
        InputAxes::Set("Horizontal", static_cast<float>(command.numbers[0]));
        InputAxes::Set("Vertical", static_cast<float>(command.numbers[1]));
        return true;
    }
    if (verb == "visible") {
        Social::SetGameShown(command.text == "true");
        return true;
    }
    if (verb == "scene") {
        _runtime.LoadScene(command.text);
        Frames(1);
        // The name is compared only after a step, so a load that the runtime puts off until its
        // next step counts too.
        if (_runtime.ActiveSceneName() != command.text) {
            Fail(command, "the scene \"" + command.text + "\" did not load");
            return false;
        }
        return true;
    }
    if (verb == "settings") {
        _trace.Write("settings", {{"values", Settings::Store().Values()}});
        return true;
    }
    if (verb == "screenshot") {
        // The callback is optional, and without one the command fails instead of being skipped.
        // The trace line below is written only after the file was, so it stands for a finished
        // screenshot.
        if (!_screenshot) {
            Fail(command, "no renderer is attached, so there is nothing to take a screenshot of");
            return false;
        }
        if (!_screenshot(command.text)) {
            Fail(command, "the screenshot " + command.text + " could not be written");
            return false;
        }
        _trace.Write("screenshot", {{"file", command.text}});
        return true;
    }
    if (verb == "inspect") {
        // Runs no frame, so it reports the object as the last step or command left it.
        SceneObject* object = _runtime.ActiveScene().Find(command.text);
        if (!object) {
            Fail(command,
                 "no object at \"" + command.text + "\" in scene \"" + _runtime.ActiveSceneName() + "\"");
            return false;
        }
        WriteContext context;
        // Names what a field refers to in the trace: a scene object by its path, any other target
        // by an empty text.
        context.idOf = [](const Object* target) -> std::string {
            auto* sceneObject = dynamic_cast<const SceneObject*>(target);
            return sceneObject ? sceneObject->Path() : std::string();
        };
        nlohmann::json components = nlohmann::json::array();
        for (const auto& component : object->Components()) {
            nlohmann::json entry = {
                {"type", component->TypeName()},
                {"enabled", component->IsEnabled()},
                {"fields",
                 WriteRecord(component->Type(), static_cast<const Object*>(component.get()), context)}};
            // What an animator plays is no authored field, yet it is what a script checks ("Win").
            if (const auto* animator = dynamic_cast<const Animator*>(component.get()))
                entry["state"] = animator->CurrentState();
            components.push_back(std::move(entry));
        }
        const Transform& transform = object->GetTransform();
        _trace.Write("inspect", {{"path", command.text},
                                 {"activeSelf", object->ActiveSelf()},
                                 {"activeInHierarchy", object->ActiveInHierarchy()},
                                 {"layer", object->Layer()},
                                 {"position", VectorJson(transform.Position())},
                                 {"rotation", VectorJson(transform.EulerAngles())},
                                 {"scale", VectorJson(transform.LossyScale())},
                                 {"components", std::move(components)}});
        return true;
    }
    // Parse refuses unknown verbs, so this is reached only when a verb is added there without a
    // branch here.
    Fail(command, "unknown command \"" + verb + "\"");
    return false;
}

// A script with errors from loading runs no command at all, yet the closing settings line is
// written in every case. Its "atExit" field tells it from the line that the "settings" command
// writes.
bool ScenarioRunner::Run() {
    bool ok = _errors.empty();
    if (ok) {
        for (const Command& command : _commands) {
            if (!Execute(command)) {
                ok = false;
                break;
            }
            // Tested after each command, so the message names the line that used up the frames. A
            // command that fails by itself has already left the loop with its own message.
            if (_overLimit) {
                Fail(command, "the script runs more than " + std::to_string(_frameLimit) + " frames in all");
                ok = false;
                break;
            }
        }
    }
    _trace.Write("settings", {{"values", Settings::Store().Values()}, {"atExit", true}});
    return ok;
}

} // namespace Engine
