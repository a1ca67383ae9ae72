#pragma once
// The texture a spray paints into: RGBA8 of an authored size and initial colour. Renderers draw it
// in place of the object's material texture; change counters read it.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/paint/PaintTexture.h"

namespace Engine {

class PaintableTexture : public Component {
public:
    int width = 256;
    int height = 256;
    Color initialColor = Color::White();

    static void Describe(TypeBuilder<PaintableTexture>& type);

    /// The pixels, made at the authored size and colour on first use.
    PaintTexture& Texture();
    const PaintTexture& Texture() const;

private:
    void EnsureTexture() const;
    mutable PaintTexture _texture;
    mutable bool _made = false;
};

} // namespace Engine
