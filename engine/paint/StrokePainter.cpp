/*
 * Each update turns two points of the painter's own space into one world ray, finds the first
 * collider on it and, if that takes paint, stamps the brush at the hit and along the gap from the
 * previous painted hit. _lastPainted carries the stroke from frame to frame; a miss, a hit that
 * takes no paint or disabling the component empties it, so the next painted hit starts a new
 * stroke. StampAt can also be called by itself and leaves that stroke state alone. The hit test
 * and the stamps share one short cache from colliders to surfaces.
 */
#include "engine/paint/StrokePainter.h"

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/PaintableSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
TypeRegistration<StrokePainter, Component> registration;
// A jump longer than this many radii between frames is a new stroke, not a line to fill.
constexpr float MaxFillRadii = 12.0f;
// Bounds the work of one frame. At the smallest spacing, 0.05, a gap just under 12 radii would ask
// for about 240 stamps; it gets 64, set further apart.
constexpr int MaxFillStamps = 64;

constexpr size_t MaxKnownSurfaces = 32;
} // namespace

// A collider without a surface is not remembered, so it pays for the component walk on each call.
PaintableSurface* StrokePainter::SurfaceOf(Collider& collider) {
    const ObjectHandle handle = collider.Handle();
    for (size_t i = 0; i < _knownSurfaces.size(); ++i) {
        if (!(_knownSurfaces[i].collider == handle)) continue;
        if (PaintableSurface* surface = _knownSurfaces[i].surface.Get()) return surface;
        // Removing the dead entry before a new one is added keeps one entry per collider.
        _knownSurfaces.erase(_knownSurfaces.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    auto* surface = collider.GetComponent<PaintableSurface>();
    if (surface) {
        if (_knownSurfaces.size() >= MaxKnownSurfaces) _knownSurfaces.clear();
        _knownSurfaces.push_back({handle, surface});
    }
    return surface;
}

// The ray ignores the painter's layers, so they are tested here. Whether the surface is enabled is
// asked anew each time, since a cached surface can be switched off.
bool StrokePainter::TakesPaint(const RaycastHit& hit) {
    Collider* collider = hit.collider.Get();
    if (!collider || !layers.Contains(collider->GetSceneObject().Layer())) return false;
    PaintableSurface* surface = SurfaceOf(*collider);
    return surface && surface->IsActiveAndEnabled();
}

void StrokePainter::Describe(TypeBuilder<StrokePainter>& type) {
    type.Field("startPoint", &StrokePainter::startPoint)
        .Field("endPoint", &StrokePainter::endPoint)
        .Field("layers", &StrokePainter::layers)
        .Field("fromView", &StrokePainter::fromView)
        .Field("brush", &StrokePainter::brush)
        .Field("spacing", &StrokePainter::spacing);
}

// The found sphere is stored in the public field, so the search runs again only while that
// reference is empty.
PaintSphere* StrokePainter::Brush() {
    if (!brush) brush = GetComponentInChildren<PaintSphere>();
    return brush.Get();
}

size_t StrokePainter::StampAt(const Vector3& center, const Vector3& sprayDirection) {
    PaintSphere* sphere = Brush();
    if (!sphere) return 0;
    SphereBrush stamp = sphere->BrushAt(center);
    stamp.sprayDirection = sprayDirection;
    size_t painted = 0;
    // A surface may be reached through several colliders. Without this list an opacity of 0.5
    // would be applied twice and move a texel 0.75 of the way.
    std::vector<PaintableSurface*> done;
    for (Collider* collider : Physics::OverlapSphere(center, stamp.radius, layers)) {
        PaintableSurface* surface = SurfaceOf(*collider);
        if (!surface || std::find(done.begin(), done.end(), surface) != done.end()) continue;
        done.push_back(surface);
        painted += surface->Paint(stamp);
    }
    return painted;
}

// On false the outputs may be partly written and must not be used. The length comes from the two
// points even when the direction comes from the camera.
bool StrokePainter::CastFrom(Vector3& from, Vector3& direction, float& length) const {
    const Transform& transform = GetTransform();
    from = transform.TransformPoint(startPoint);
    Vector3 to = transform.TransformPoint(endPoint);
    length = glm::length(to - from);
    direction = to - from;
    if (fromView) {
        Camera* camera = Camera::Main();
        if (!camera) return false;
        direction = from - camera->GetTransform().Position();
    }
    // Runs before the division below. NaN passes both comparisons, so isfinite has to catch it.
    float reach = glm::length(direction);
    if (length < 1e-6f || reach < 1e-6f || !std::isfinite(reach)) return false;
    direction /= reach;
    return true;
}

void StrokePainter::PaintStroke() {
    Vector3 from, direction;
    float length = 0.0f;
    RaycastHit hit;
    // Every layer blocks: the spray stops at the first surface it meets.
    if (!CastFrom(from, direction, length) ||
        !Physics::Raycast(from, direction, length, LayerMask::Everything(), hit, TriggerQuery::Ignore) ||
        !hit.collider) {
        _lastHit.reset();
        _lastPainted.reset();
        return;
    }
    _lastHit = hit.point;
    _lastHitNormal = hit.normal;
    PaintSphere* sphere = Brush();
    if (!sphere || !TakesPaint(hit)) {
        _lastPainted.reset();
        return;
    }
    // The lower limits keep the divisor of gap / step above zero, even for a radius or spacing of
    // 0.
    float step = std::max(sphere->radius * std::max(spacing, 0.05f), 1e-4f);
    if (_lastPainted) {
        float gap = glm::distance(*_lastPainted, hit.point);
        if (gap > step && gap < sphere->radius * MaxFillRadii) {
            // With radius 0.1 and spacing 0.5 the step is 0.05, so a gap of 0.22 gives 4 stamps at
            // 1/5 to 4/5 of the way. Neither end is repeated: the old point was stamped last time
            // and the new one is stamped below.
            int stamps = std::min(static_cast<int>(gap / step), MaxFillStamps);
            for (int i = 1; i <= stamps; ++i) {
                StampAt(glm::mix(*_lastPainted, hit.point,
                                 static_cast<float>(i) / static_cast<float>(stamps + 1)),
                        direction);
            }
        }
    }
    StampAt(hit.point, direction);
    _lastPainted = hit.point;
}

void StrokePainter::OnUpdate() {
    PaintStroke();
}

// Otherwise a painter enabled again near its old point would draw a line from there.
void StrokePainter::OnDisable() {
    _lastHit.reset();
    _lastPainted.reset();
}

} // namespace Engine
