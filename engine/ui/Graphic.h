#pragma once
// What is drawn on a canvas (images, texts): a tint, and whether it catches the pointer.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace Engine {

template <class T>
class TypeBuilder;

class Graphic : public Component {
public:
    /// Authored: "color", "raycastTarget".
    static void Describe(TypeBuilder<Graphic>& type);

    Color color = Color::White();
    /// Catches pointer events (and so hides what lies beneath from them) while enabled and active.
    bool raycastTarget = true;

protected:
    Graphic() = default;
};

} // namespace Engine
