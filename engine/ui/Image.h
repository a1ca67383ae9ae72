#pragma once
// A sprite drawn over the element's rectangle, tinted, optionally only partly filled (progress
// bars, radial timers).
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace Engine {

class Image : public Graphic {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    /// Authored: "sprite", "fillMethod", "fillAmount" (besides "color", "raycastTarget").
    static void Describe(TypeBuilder<Image>& type);

    /// Null draws a plain rectangle of the colour.
    Ref<Sprite> sprite;
    FillMethod fillMethod = FillMethod::None;

    /// The filled fraction, from 0 to 1; only drawn when fillMethod is not None.
    float FillAmount() const { return _fillAmount; }
    /// Clamped to [0, 1]; a value that is not a number is refused with a warning.
    void SetFillAmount(float amount);

private:
    float _fillAmount = 1.0f;
};

} // namespace Engine
