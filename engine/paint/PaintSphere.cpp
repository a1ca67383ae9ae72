/*
 * Exposes four brush settings as named fields and copies them into a fresh SphereBrush for each
 * BrushAt call, so changing the component later leaves a brush already returned as it was.
 */
#include "engine/paint/PaintSphere.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<PaintSphere, Component> registration;
}

void PaintSphere::Describe(TypeBuilder<PaintSphere>& type) {
    type.Field("radius", &PaintSphere::radius)
        .Field("color", &PaintSphere::color)
        .Field("opacity", &PaintSphere::opacity)
        .Field("hardness", &PaintSphere::hardness);
}

SphereBrush PaintSphere::BrushAt(const Vector3& center) const {
    SphereBrush brush;
    brush.center = center;
    brush.radius = radius;
    brush.color = color;
    brush.opacity = opacity;
    brush.hardness = hardness;
    return brush;
}

} // namespace Engine
