#pragma once
// Paints along a stroke: while enabled, every frame it casts from its start point to its end point
// (both in its own space) against the colliders on its layers and stamps its brush where the cast
// first hits, onto every enabled paintable surface the sphere reaches. Between two frames it fills
// the gap between the hit points, so a fast drag leaves a continuous line.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/physics/LayerMask.h"

#include <optional>

namespace Engine {

class PaintSphere;

class StrokePainter : public Component {
public:
    Vector3 startPoint{0.0f};
    Vector3 endPoint{0.0f, 0.0f, 2.0f};
    LayerMask layers = LayerMask::Everything();
    /// The brush; by default the first PaintSphere on this object or below it.
    Ref<PaintSphere> brush;
    /// Distance between filled stamps, as a fraction of the brush radius.
    float spacing = 0.5f;

    static void Describe(TypeBuilder<StrokePainter>& type);

    /// Stamps once at a world point; how many texels changed.
    size_t StampAt(const Vector3& center);
    /// Casts and paints as one frame does.
    void PaintStroke();
    /// Where this frame's cast hit, in world space; empty when it hit nothing or the painter is off.
    const std::optional<Vector3>& LastHit() const { return _lastHit; }

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    PaintSphere* Brush();
    std::optional<Vector3> _lastHit;
};

} // namespace Engine
