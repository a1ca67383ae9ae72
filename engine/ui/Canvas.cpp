/*
 * Converts between the device screen and the reference pixels in which a canvas is laid out. The
 * reported screen size, or the reference resolution until there is one, gives the scale factor,
 * and that gives the canvas its extent.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

namespace {
TypeRegistration<Canvas, Component> registration;

bool IsPositive(Vector2 size) {
    return size.x > 0.0f && size.y > 0.0f;
}
} // namespace

void Canvas::Describe(TypeBuilder<Canvas>& type) {
    type.Field("referenceResolution", &Canvas::referenceResolution).Field("sortOrder", &Canvas::sortOrder);
}

void Canvas::OnCreate() {
    if (!dynamic_cast<RectTransform*>(&GetTransform())) {
        Log::Warning("Canvas '" + Name() +
                     "' is on an object without a RectTransform; nothing under it is laid out.");
    }
}

Vector2 Canvas::ScreenSize() const {
    return IsPositive(_screenSize) ? _screenSize : referenceResolution;
}

void Canvas::SetScreenSize(Vector2 pixels) {
    // NaN fails this test too, and the last good size stays in use.
    if (!IsPositive(pixels)) {
        Log::Warning("Canvas '" + Name() + "': screen size " + std::to_string(pixels.x) + " x " +
                     std::to_string(pixels.y) + " is not a screen; it is ignored.");
        return;
    }
    _screenSize = pixels;
}

float Canvas::ScaleFactor() const {
    // A broken reference resolution must not turn every rectangle into infinities.
    if (!IsPositive(referenceResolution)) return 1.0f;
    Vector2 ratio = ScreenSize() / referenceResolution;
    // The smaller ratio makes both sides fit: a 2160 x 4800 screen over 1080 x 1920 gives min(2,
    // 2.5) = 2, so Size() is 1080 x 2400.
    return std::min(ratio.x, ratio.y);
}

Vector2 Canvas::Size() const {
    return ScreenSize() / ScaleFactor();
}

} // namespace Engine
