#pragma once
// Fades a screen element and everything below it as one: the drawn alpha of every image and text
// in the subtree is multiplied by alpha (and by the groups above). The graphics' own colours stay
// as they are, so whatever tints them is not disturbed by a fade.
#include "engine/core/Component.h"

namespace Engine {

template <class T>
class TypeBuilder;

class CanvasGroup : public Component {
public:
    /// Authored: "alpha".
    static void Describe(TypeBuilder<CanvasGroup>& type);

    float alpha = 1.0f;
};

} // namespace Engine
