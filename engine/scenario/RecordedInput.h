#pragma once
// One input of a recorded frame, as it reached the runtime from outside a frame, and its text in
// a recording: a JSON array led by its kind.
//
//   ["down", POINTER, X, Y]   ["move", POINTER, X, Y]   ["up", POINTER, X, Y]
//                             a pointer (0 the mouse, 1 and up fingers) in reference pixels
//   ["axis", NAME, VALUE]     an input axis set ("Horizontal", "Vertical")
//   ["visible", true|false]   the game shown or hidden
//   ["scene", NAME]           a scene load asked for from outside the game (the first scene, a
//                             script's "scene")
//   ["size", WIDTH, HEIGHT]   the window's drawable size changed
//
// Numbers are written in the shortest form that reads back to the same value, so a replay feeds
// exactly what the recorded run was fed.
#include "engine/math/Vector.h"

#include <nlohmann/json.hpp>
#include <string>

namespace Engine {

struct RecordedInput {
    enum class Kind { Down, Move, Up, Axis, Visible, Scene, Size };
    Kind kind = Kind::Down;
    int pointer = 0;
    Vector2 point{0.0f};
    std::string name; // the axis or the scene
    float value = 0.0f;
    bool shown = true;
    int width = 0;
    int height = 0;

    bool IsPointer() const { return kind == Kind::Down || kind == Kind::Move || kind == Kind::Up; }
    static const char* KindName(Kind kind);

    std::string ToText() const;
    /// False with a message when the array is no input this reader knows.
    static bool Parse(const nlohmann::json& item, RecordedInput& input, std::string& error);
    /// Hands the input to the engine as a platform would (a window size change is left to the
    /// caller, which owns the drawing surface).
    void Apply() const;

    /// A short account of a JSON value for an error message: a number or short text as written,
    /// "an object", "a list", never a whole nested value (which could be deep or huge).
    static std::string Brief(const nlohmann::json& value);

    /// The shortest text that reads back to the same number.
    static std::string NumberText(double value);
    static std::string NumberText(float value);
};

} // namespace Engine
