#pragma once
// An outline drawn around the element's graphic: copies of it in effectColor, offset by
// effectDistance. It is switched with the component's enabled flag.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace Engine {

template <class T>
class TypeBuilder;

class Outline : public Component {
public:
    /// Authored: "effectColor", "effectDistance".
    static void Describe(TypeBuilder<Outline>& type);

    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    /// In reference pixels.
    Vector2 effectDistance{1.0f, -1.0f};
};

} // namespace Engine
