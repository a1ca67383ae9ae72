#include "engine/paint/StrokePainter.h"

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
constexpr int MaxFillStamps = 64;
} // namespace

void StrokePainter::Describe(TypeBuilder<StrokePainter>& type) {
    type.Field("startPoint", &StrokePainter::startPoint)
        .Field("endPoint", &StrokePainter::endPoint)
        .Field("layers", &StrokePainter::layers)
        .Field("brush", &StrokePainter::brush)
        .Field("spacing", &StrokePainter::spacing);
}

PaintSphere* StrokePainter::Brush() {
    if (!brush) brush = GetComponentInChildren<PaintSphere>();
    return brush.Get();
}

size_t StrokePainter::StampAt(const Vector3& center) {
    PaintSphere* sphere = Brush();
    if (!sphere) return 0;
    SphereBrush stamp = sphere->BrushAt(center);
    size_t painted = 0;
    std::vector<PaintableSurface*> done;
    for (Collider* collider : Physics::OverlapSphere(center, stamp.radius, layers)) {
        auto* surface = collider->GetComponent<PaintableSurface>();
        if (!surface || std::find(done.begin(), done.end(), surface) != done.end()) continue;
        done.push_back(surface);
        painted += surface->Paint(stamp);
    }
    return painted;
}

void StrokePainter::PaintStroke() {
    Transform& transform = GetTransform();
    Vector3 from = transform.TransformPoint(startPoint);
    Vector3 to = transform.TransformPoint(endPoint);
    Vector3 direction = to - from;
    float length = glm::length(direction);
    RaycastHit hit;
    if (length < 1e-6f || !Physics::Raycast(from, direction / length, length, layers, hit) || !hit.collider ||
        !hit.collider->GetComponent<PaintableSurface>()) {
        _lastHit.reset();
        return;
    }
    PaintSphere* sphere = Brush();
    if (!sphere) return;
    float step = std::max(sphere->radius * std::max(spacing, 0.05f), 1e-4f);
    if (_lastHit) {
        float gap = glm::distance(*_lastHit, hit.point);
        if (gap > step && gap < sphere->radius * MaxFillRadii) {
            int stamps = std::min(static_cast<int>(gap / step), MaxFillStamps);
            for (int i = 1; i <= stamps; ++i) {
                StampAt(
                    glm::mix(*_lastHit, hit.point, static_cast<float>(i) / static_cast<float>(stamps + 1)));
            }
        }
    }
    StampAt(hit.point);
    _lastHit = hit.point;
}

void StrokePainter::OnUpdate() {
    PaintStroke();
}

void StrokePainter::OnDisable() {
    _lastHit.reset();
}

} // namespace Engine
