#pragma once
// Fades a screen element and everything below it as one: the drawn alpha of every image and text
// in the subtree is multiplied by alpha (and by the groups above). The graphics' own colours stay
// as they are, so whatever tints them is not disturbed by a fade.
//
// A group with takesInput false keeps pointer presses from everything below it: a press over its
// elements still stays on the screen (nothing under it gets it) but reaches no handler. A screen
// that is still coming in is not yet what the player sees, so a tap meant for the screen before
// it must not land on it.
#include "engine/core/Component.h"

namespace Engine {

template <class T>
class TypeBuilder;
class SceneObject;

class CanvasGroup : public Component {
public:
    /// Authored: "alpha", "takesInput".
    static void Describe(TypeBuilder<CanvasGroup>& type);

    /// False when an enabled group on the object or one of its parents does not take input.
    static bool TakesInputAt(const SceneObject& object);

    float alpha = 1.0f;
    bool takesInput = true;
};

} // namespace Engine
