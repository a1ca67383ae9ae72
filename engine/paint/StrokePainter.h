#pragma once
// Paints along a stroke: while enabled, every frame it casts from its start point to its end point
// (both in its own space) against every collider. The first surface the cast meets stops the
// spray; the brush paints there only when that surface is an enabled paintable surface on one of
// the painter's layers (anything else, layer 0 for one, blocks but takes no paint). The stamp
// paints every enabled paintable surface on those layers that the sphere reaches, but only their
// texels that face the spray, so the hidden back of a thin part stays clean. Between two frames it
// fills the gap between the painted points, so a fast drag leaves a continuous line.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/physics/LayerMask.h"

#include <optional>
#include <vector>

namespace Engine {

class Collider;
struct RaycastHit;
class PaintSphere;
class PaintableSurface;

class StrokePainter : public Component {
public:
    Vector3 startPoint{0.0f};
    Vector3 endPoint{0.0f, 0.0f, 2.0f};
    /// The layers whose surfaces take paint; every layer blocks.
    LayerMask layers = LayerMask::Everything();
    /// Cast along the main camera's view ray through startPoint (from there on, for the stroke's
    /// length) instead of towards endPoint: the paint lands where startPoint is seen on screen.
    bool fromView = false;
    /// The brush; by default the first PaintSphere on this object or below it.
    Ref<PaintSphere> brush;
    /// Distance between filled stamps, as a fraction of the brush radius.
    float spacing = 0.5f;

    static void Describe(TypeBuilder<StrokePainter>& type);

    /// Stamps once at a world point; how many texels changed. With a spray direction, only texels
    /// facing it take paint.
    size_t StampAt(const Vector3& center, const Vector3& sprayDirection = Vector3(0.0f));
    /// Casts and paints as one frame does.
    void PaintStroke();
    /// The cast of this frame's stroke in world space: where it starts and its unit direction.
    bool CastFrom(Vector3& from, Vector3& direction, float& length) const;

    /// Where this frame's cast met a surface, in world space, painted or not; empty when it met
    /// nothing or the painter is off.
    const std::optional<Vector3>& LastHit() const { return _lastHit; }
    /// The surface normal there, facing the painter.
    const Vector3& LastHitNormal() const { return _lastHitNormal; }
    /// Whether that surface took paint.
    bool LastHitPainted() const { return _lastPainted.has_value(); }

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    PaintSphere* Brush();
    /// collider->GetComponent<PaintableSurface>(), remembered for the colliders met lately: a
    /// part's object has many components, and walking them costs more than the stamp's lookup
    /// in this short list. Only found surfaces are kept, and only while they live: a surface is
    /// added after the object's other components, so while it lives it stays the first one.
    PaintableSurface* SurfaceOf(Collider& collider);
    bool TakesPaint(const RaycastHit& hit);
    struct KnownSurface {
        ObjectHandle collider;
        Ref<PaintableSurface> surface;
    };
    std::vector<KnownSurface> _knownSurfaces;
    std::optional<Vector3> _lastHit;
    Vector3 _lastHitNormal{0.0f};
    std::optional<Vector3> _lastPainted;
};

} // namespace Engine
