#pragma once
// The root of a screen hierarchy, on an object with a RectTransform. It fills the screen wherever
// it sits (a canvas under another canvas is a separate screen layer, not laid out by its parent),
// and everything under it through an unbroken chain of RectTransforms is laid out in it.
//
// Units are reference pixels: the device screen divided by the scale factor, which fits the whole
// reference resolution on the screen; the longer side of a screen of another shape gets the extra
// room. Until the platform reports a screen, the screen is the reference resolution itself.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Engine {

template <class T>
class TypeBuilder;

class Canvas : public Component {
public:
    /// Authored: "referenceResolution", "sortOrder".
    static void Describe(TypeBuilder<Canvas>& type);

    Vector2 referenceResolution{1080.0f, 1920.0f};
    /// Canvases of higher order lie on top; equal orders go by scene order, later on top.
    int sortOrder = 0;

    /// The device screen in device pixels.
    Vector2 ScreenSize() const;
    /// Ignored, with a warning, unless both sides are positive.
    void SetScreenSize(Vector2 pixels);
    /// Device pixels per reference pixel.
    float ScaleFactor() const;
    /// The canvas's extent in reference pixels, its lower-left corner at the origin.
    Vector2 Size() const;

protected:
    void OnCreate() override;

private:
    Vector2 _screenSize{0.0f}; // zero: not reported yet
};

} // namespace Engine
