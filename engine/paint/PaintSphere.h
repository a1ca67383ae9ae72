#pragma once
// A sphere brush as a component: radius, colour, opacity and hardness, centred where it is used.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/paint/SphereBrush.h"

namespace Engine {

class PaintSphere : public Component {
public:
    float radius = 0.1f;
    Engine::Color color = Engine::Color::Red();
    float opacity = 1.0f;
    float hardness = 0.8f;

    static void Describe(TypeBuilder<PaintSphere>& type);

    const Engine::Color& Color() const { return color; }
    void SetColor(const Engine::Color& value) { color = value; }
    /// The brush at a world point.
    SphereBrush BrushAt(const Vector3& center) const;
};

} // namespace Engine
