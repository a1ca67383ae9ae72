#pragma once
// What the player sees of the spray can while it sprays: an aim mark lying on the surface where
// the spray lands, the spray effect turned towards that spot, and the can's body in the brush's
// colour. Presentation only: it reads the stroke painter and the brush and changes neither.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"

#include <optional>

namespace Engine {
class MeshRenderer;
class PaintSphere;
class StrokePainter;
} // namespace Engine

namespace Velmora::Component {

class SprayCanLook : public Engine::Component {
public:
    // Authored.
    Engine::Ref<Engine::StrokePainter> painter;
    Engine::Ref<Engine::PaintSphere> brush;
    /// Shown on the surface where the spray lands, its up axis along the surface normal.
    Engine::Ref<Engine::Transform> mark;
    /// Turned so that its forward axis points where the spray goes.
    Engine::Ref<Engine::Transform> spray;
    /// Takes the brush colour.
    Engine::Ref<Engine::MeshRenderer> body;
    /// How far above the surface the mark floats, so it never sinks into it.
    float markLift = 0.004f;

    static void Describe(Engine::TypeBuilder<SprayCanLook>& type);

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    void ShowMark(bool shown);
    std::optional<Engine::Color> _bodyColor;
};

} // namespace Velmora::Component
