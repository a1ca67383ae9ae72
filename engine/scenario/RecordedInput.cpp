/*
 * Carries one input between its three forms: the struct, its JSON array in a recording, and the
 * call that feeds it to the engine. ToText writes the shapes that Parse accepts, so a change to
 * one needs the same change in the other. Parse checks count, type and range before it reads a
 * value, and NumberText picks digits that survive the trip through text. Apply then passes on the
 * fields that belong to the kind.
 */
#include "engine/scenario/RecordedInput.h"

#include "engine/core/Runtime.h"
#include "engine/services/Social.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputAxes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Engine {

namespace {

// Finite once narrowed to the float the engine takes: 1e300 is a finite double but an infinite
// point, which the engine never hands on and a recorder never writes.
bool IsFiniteNumber(const nlohmann::json& value) {
    // is_number comes first because get throws on a value of another type.
    return value.is_number() && std::isfinite(static_cast<float>(value.get<double>()));
}

// A value such as 2.0 is refused: the JSON library holds it as floating point, whatever its value.
bool IsWhole(const nlohmann::json& value, int64_t low, int64_t high) {
    return value.is_number_integer() && value.get<int64_t>() >= low && value.get<int64_t>() <= high;
}

// Bytes that are not UTF-8 (a script's scene name) cannot go into JSON: they become U+FFFD.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

// These words are part of the file format. Parse compares against the same spellings, so changing
// one here makes new recordings unreadable to it.
const char* RecordedInput::KindName(Kind kind) {
    switch (kind) {
    case Kind::Down:
        return "down";
    case Kind::Move:
        return "move";
    case Kind::Up:
        return "up";
    case Kind::Axis:
        return "axis";
    case Kind::Visible:
        return "visible";
    case Kind::Scene:
        return "scene";
    case Kind::Size:
        return "size";
    }
    return "";
}

#if defined(__cpp_lib_to_chars)
std::string RecordedInput::NumberText(double value) {
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // 32 are enough. to_chars writes no terminating zero, hence the end taken from result.ptr.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
#else
// Without floating-point to_chars (older libc++): the fewest significant digits that read back.
std::string RecordedInput::NumberText(double value) {
    char text[32];
    // 17 significant digits are enough to tell any two doubles apart, so the last round reads back
    // at the latest. 0.1 stops at the first round.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}
#endif

// The float overload keeps texts short: 0.1f becomes 0.1, while the same value widened to double
// would need 0.10000000149011612.
std::string RecordedInput::NumberText(float value) {
#if defined(__cpp_lib_to_chars)
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    std::string shortest(text, result.ptr);
#else
    char text[32];
    // Nine significant digits are enough for a float, as 17 are for a double.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    std::string shortest(text);
#endif
    // A reader takes the text as a double and narrows it; the shortest float text could, rarely,
    // round twice to a neighbour. The double's text is exact.
    if (static_cast<float>(std::strtod(shortest.c_str(), nullptr)) == value) return shortest;
    return NumberText(static_cast<double>(value));
}

// Only single values are dumped; objects and lists are merely named. A text over 40 bytes keeps
// its first 37 and gets three dots, 40 in all.
std::string RecordedInput::Brief(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::object:
        return "an object";
    case nlohmann::json::value_t::array:
        return "a list of " + std::to_string(value.size());
    case nlohmann::json::value_t::discarded:
        return "nothing";
    default: {
        std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return text.size() > 40 ? text.substr(0, 37) + "..." : text;
    }
    }
}

// Gives, for example, ["down",0,12.5,300]. Names go through Quoted for their quotes and escapes. A
// whole coordinate has no decimal point and reads back as a JSON integer, which is why Parse
// accepts any number there.
std::string RecordedInput::ToText() const {
    std::string text = "[\"" + std::string(KindName(kind)) + "\",";
    switch (kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
        text += std::to_string(pointer) + "," + NumberText(point.x) + "," + NumberText(point.y);
        break;
    case Kind::Axis:
        text += Quoted(name) + "," + NumberText(value);
        break;
    case Kind::Visible:
        text += shown ? "true" : "false";
        break;
    case Kind::Scene:
        text += Quoted(name);
        break;
    case Kind::Size:
        text += std::to_string(width) + "," + std::to_string(height);
        break;
    }
    return text + "]";
}

bool RecordedInput::Parse(const nlohmann::json& item, RecordedInput& input, std::string& error) {
    // The order matters: item[0] may be looked at only once the value is known to be an array with
    // something in it.
    if (!item.is_array() || item.empty() || !item[0].is_string()) {
        error = "an input is not an array led by its kind but " + Brief(item);
        return false;
    }
    const std::string kind = item[0].get<std::string>();
    // Fields that the kind does not use go back to their defaults, whatever the caller passed in.
    // After a failure input may be partly filled, so it is of use only when true is returned.
    input = RecordedInput();
    auto fail = [&](const std::string& shape) {
        error = "the \"" + kind.substr(0, 16) + "\" input is not " + shape;
        return false;
    };
    if (kind == "down" || kind == "move" || kind == "up") {
        input.kind = kind == "down" ? Kind::Down : kind == "move" ? Kind::Move : Kind::Up;
        if (item.size() != 4 ||
            !IsWhole(item[1], std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) ||
            !IsFiniteNumber(item[2]) || !IsFiniteNumber(item[3]))
            return fail("[\"" + kind + "\", pointer, x, y]");
        input.pointer = item[1].get<int>();
        // Read as double and then narrowed, the same path that NumberText tests its text against.
        input.point =
            Vector2(static_cast<float>(item[2].get<double>()), static_cast<float>(item[3].get<double>()));
        return true;
    }
    if (kind == "axis") {
        input.kind = Kind::Axis;
        if (item.size() != 3 || !item[1].is_string() || !IsFiniteNumber(item[2]))
            return fail("[\"axis\", name, value]");
        input.name = item[1].get<std::string>();
        input.value = static_cast<float>(item[2].get<double>());
        return true;
    }
    if (kind == "visible") {
        input.kind = Kind::Visible;
        if (item.size() != 2 || !item[1].is_boolean()) return fail("[\"visible\", true or false]");
        input.shown = item[1].get<bool>();
        return true;
    }
    if (kind == "scene") {
        input.kind = Kind::Scene;
        if (item.size() != 2 || !item[1].is_string()) return fail("[\"scene\", name]");
        input.name = item[1].get<std::string>();
        return true;
    }
    if (kind == "size") {
        input.kind = Kind::Size;
        // Bounds each side to 1 to 65536, so the values fit an int. A caller may be stricter, as
        // InputReplay is with MaxWindowSide.
        if (item.size() != 3 || !IsWhole(item[1], 1, 1 << 16) || !IsWhole(item[2], 1, 1 << 16))
            return fail("[\"size\", width, height] in whole pixels");
        input.width = item[1].get<int>();
        input.height = item[2].get<int>();
        return true;
    }
    error = "unknown input kind " + Brief(item[0]);
    return false;
}

void RecordedInput::Apply() const {
    switch (kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up: {
        EventSystem* events = EventSystem::Current();
        // Without a current event system the pointer input is dropped, and the replay goes on.
        if (!events) return;
        if (kind == Kind::Down) events->PointerDown(pointer, point);
        if (kind == Kind::Move) events->PointerMove(pointer, point);
        if (kind == Kind::Up) events->PointerUp(pointer, point);
        break;
    }
    case Kind::Axis:
        InputAxes::Set(name, value);
        break;
    case Kind::Visible:
        Social::SetGameShown(shown);
        break;
    case Kind::Scene:
        // A scene request is likewise dropped when no runtime is current.
        if (Runtime* runtime = Runtime::Current()) runtime->LoadScene(name);
        break;
    case Kind::Size:
        break;
    }
}

} // namespace Engine
