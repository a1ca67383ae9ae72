#pragma once
// One pointer event as a platform hands it to the event system, with what it was over: the record
// a traced session keeps of each press, move and release.
#include "engine/math/Vector.h"

#include <string>

namespace Engine {

struct PointerReport {
    enum class Action { Down, Move, Up };
    Action action = Action::Down;
    int pointer = 0;
    Vector2 point{0.0f}; // reference pixels
    /// The path of the topmost screen element under a press or release, as the frame before saw
    /// it; empty over no element, and for moves.
    std::string over;

    /// The report of an event handed on now, with the element under a press or release.
    static PointerReport Of(Action action, int pointer, Vector2 point);
    static const char* ActionName(Action action);
};

} // namespace Engine
