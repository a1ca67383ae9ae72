/*
 * Registers the image type and its fill method names for authored data, which reaches the fill
 * amount through its getter and setter rather than the raw field.
 */
#include "engine/ui/Image.h"

#include "engine/core/TypeInfo.h"
#include "engine/data/EnumInfo.h"
#include "engine/math/Mathf.h"
#include "engine/services/Log.h"

#include <cmath>

namespace Engine {

namespace {
TypeRegistration<Image, Graphic> registration;
EnumRegistration<Image::FillMethod> fillMethods({
    {"None", Image::FillMethod::None},
    {"Horizontal", Image::FillMethod::Horizontal},
    {"Vertical", Image::FillMethod::Vertical},
    {"Radial360", Image::FillMethod::Radial360},
});
} // namespace

void Image::Describe(TypeBuilder<Image>& type) {
    type.Field("sprite", &Image::sprite)
        .Field("fillMethod", &Image::fillMethod)
        .Property<float>("fillAmount", &Image::FillAmount, &Image::SetFillAmount);
}

void Image::SetFillAmount(float amount) {
    // Tested before the clamp, because comparisons with NaN are false and a clamp could let it
    // through; the previous amount stays.
    if (std::isnan(amount)) {
        Log::Warning("Image '" + Name() + "': a fill amount that is not a number is ignored.");
        return;
    }
    _fillAmount = Mathf::Clamp01(amount);
}

} // namespace Engine
