/*
 * Creates the pixels lazily: both Texture overloads go through EnsureTexture, which builds them
 * once from the authored fields. Changing width, height or initialColor after that first call does
 * not alter the pixels.
 */
#include "engine/paint/PaintableTexture.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

#include <algorithm>

namespace Engine {

namespace {
TypeRegistration<PaintableTexture, Component> registration;
constexpr int MaxSize = 4096;
} // namespace

void PaintableTexture::Describe(TypeBuilder<PaintableTexture>& type) {
    type.Field("width", &PaintableTexture::width)
        .Field("height", &PaintableTexture::height)
        .Field("initialColor", &PaintableTexture::initialColor);
}

void PaintableTexture::EnsureTexture() const {
    if (_made) return;
    _made = true;
    // The authored fields keep their values and only the texture's size is limited: a width of 0
    // gives 1 texel, and 5000 gives 4096.
    int w = std::clamp(width, 1, MaxSize);
    int h = std::clamp(height, 1, MaxSize);
    if (w != width || h != height) {
        Log::Warning("PaintableTexture on '" + Name() + "': size " + std::to_string(width) + " x " +
                     std::to_string(height) + " is outside 1 to " + std::to_string(MaxSize) + "; using " +
                     std::to_string(w) + " x " + std::to_string(h) + ".");
    }
    _texture = PaintTexture(w, h, initialColor);
}

PaintTexture& PaintableTexture::Texture() {
    EnsureTexture();
    return _texture;
}

const PaintTexture& PaintableTexture::Texture() const {
    EnsureTexture();
    return _texture;
}

} // namespace Engine
