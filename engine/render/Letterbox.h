#pragma once
// The reference screen (1080 x 1920 by default) scaled to fit a target as large as it can,
// centred. Given a range of shapes, a target whose shape (width over height) lies in it is filled
// without bars: the reference keeps one side and grows along the other to the target's shape
// (taller screens get more height, wider ones more width), so the reference size it reports is
// the screen the layout and the cameras use. Beyond the range the nearest shape in it is fitted,
// with bars on the two sides it does not fill. Converts between
// reference pixels (origin bottom-left, y up, as the UI and input use them), target pixels
// (origin bottom-left, as GL uses them) and window points (origin top-left, y down, as windowing
// systems report the pointer).
#include "engine/math/Vector.h"

namespace Engine {

class Letterbox {
public:
    Letterbox() = default;
    /// A target without area, or a reference without area, gives an empty viewport. Without a
    /// range of shapes (0 < minAspect <= maxAspect) the reference keeps its own shape; a range
    /// that leaves out the reference's shape is widened to take it in.
    Letterbox(Vector2 referenceSize, int targetWidth, int targetHeight, float minAspect = 0.0f,
              float maxAspect = 0.0f);

    /// The viewport in target pixels: its lower-left corner and size.
    int X() const { return _x; }
    int Y() const { return _y; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsEmpty() const { return _width < 1 || _height < 1; }
    int TargetWidth() const { return _targetWidth; }
    int TargetHeight() const { return _targetHeight; }
    /// The screen in reference pixels: the authored reference, grown to the target's shape.
    Vector2 ReferenceSize() const { return _reference; }
    /// Target pixels per reference pixel, along x and y (equal up to rounding).
    Vector2 Scale() const;

    Vector2 ReferenceToTarget(Vector2 reference) const;
    Vector2 TargetToReference(Vector2 target) const;
    Vector2 ReferenceToWindow(Vector2 reference) const;
    Vector2 WindowToReference(Vector2 window) const;
    /// Whether a window point lies on the picture rather than on a bar.
    bool ContainsWindowPoint(Vector2 window) const;

private:
    Vector2 _reference{1080.0f, 1920.0f};
    int _targetWidth = 0;
    int _targetHeight = 0;
    int _x = 0;
    int _y = 0;
    int _width = 0;
    int _height = 0;
};

} // namespace Engine
