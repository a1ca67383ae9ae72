/*
 * Fits a reference screen into a target's pixels and converts points between the two. The
 * constructor does all the fitting and stores the viewport, which the conversions only read. The
 * window conversions go through the target ones, flipping y about the target's height.
 */
#include "engine/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Letterbox::Letterbox(Vector2 referenceSize, int targetWidth, int targetHeight, float minAspect, float maxAspect)
    : _reference(referenceSize), _targetWidth(std::max(targetWidth, 0)),
      _targetHeight(std::max(targetHeight, 0)) {
    // Written as a negated test so that a NaN size also returns here, leaving the viewport empty.
    if (!(referenceSize.x > 0.0f && referenceSize.y > 0.0f) || _targetWidth < 1 || _targetHeight < 1) return;
    if (minAspect > 0.0f && maxAspect >= minAspect && std::isfinite(maxAspect)) {
        float own = referenceSize.x / referenceSize.y;
        float target = static_cast<float>(_targetWidth) / static_cast<float>(_targetHeight);
        // A 1080 x 1920 reference (0.5625) with shapes 0.4 to 0.75 on a 1080 x 2400 target gets
        // shape 0.45, so its height becomes 1080 / 0.45 = 2400.
        float shape = std::clamp(target, std::min(minAspect, own), std::max(maxAspect, own));
        // One side stays as authored, so no element gets smaller than its design on any screen.
        if (shape < own)
            _reference.y = referenceSize.x / shape;
        else
            _reference.x = referenceSize.y * shape;
    }
    float fit = std::min(_targetWidth / _reference.x, _targetHeight / _reference.y);
    // The side that fills the target takes it exactly, so rounding never opens a one-pixel bar there.
    _width = std::min(_targetWidth, static_cast<int>(std::lround(_reference.x * fit)));
    _height = std::min(_targetHeight, static_cast<int>(std::lround(_reference.y * fit)));
    // An odd leftover pixel goes to the right or top bar: 5 spare pixels across give _x = 2.
    _x = (_targetWidth - _width) / 2;
    _y = (_targetHeight - _height) / 2;
}

Vector2 Letterbox::Scale() const {
    if (IsEmpty()) return Vector2(0.0f);
    return {_width / _reference.x, _height / _reference.y};
}

Vector2 Letterbox::ReferenceToTarget(Vector2 reference) const {
    return Vector2(static_cast<float>(_x), static_cast<float>(_y)) + reference * Scale();
}

Vector2 Letterbox::TargetToReference(Vector2 target) const {
    // Scale is zero for an empty viewport and must not be divided by.
    if (IsEmpty()) return Vector2(0.0f);
    return (target - Vector2(static_cast<float>(_x), static_cast<float>(_y))) / Scale();
}

Vector2 Letterbox::ReferenceToWindow(Vector2 reference) const {
    Vector2 target = ReferenceToTarget(reference);
    return {target.x, static_cast<float>(_targetHeight) - target.y};
}

Vector2 Letterbox::WindowToReference(Vector2 window) const {
    return TargetToReference({window.x, static_cast<float>(_targetHeight) - window.y});
}

bool Letterbox::ContainsWindowPoint(Vector2 window) const {
    float y = static_cast<float>(_targetHeight) - window.y;
    return !IsEmpty() && window.x >= _x && window.x <= _x + _width && y >= _y && y <= _y + _height;
}

} // namespace Engine
