/*
 * Builds the record of one pointer event and names its action as text. The element under the point
 * is looked up through the current EventSystem.
 */
#include "engine/platform/PointerReport.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

PointerReport PointerReport::Of(Action action, int pointer, Vector2 point) {
    PointerReport report{action, pointer, point, {}};
    // What the player saw: the screen as the last frame left it.
    EventSystem* events = EventSystem::Current();
    // Moves skip the raycast, and a press over nothing leaves the path empty.
    if (events && action != Action::Move) {
        if (SceneObject* over = events->RaycastUI(point)) report.over = over->Path();
    }
    return report;
}

const char* PointerReport::ActionName(Action action) {
    switch (action) {
    case Action::Down:
        return "down";
    case Action::Move:
        return "move";
    case Action::Up:
        return "up";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

} // namespace Engine
