#pragma once
// One font rasterised at one pixel size: a single-channel coverage bitmap with every glyph of
// the font's character set packed into it, and where each glyph sits. Made by Font.
#include "engine/math/Vector.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Engine {

struct Glyph {
    /// The quad around the pen position on the baseline, in pixels, y up.
    Vector2 min{0.0f};
    Vector2 max{0.0f};
    /// Atlas coordinates at those two corners (the bitmap's row 0 is v = 0).
    Vector2 uvMin{0.0f};
    Vector2 uvMax{0.0f};
    float advance = 0.0f;
};

class FontAtlas {
public:
    int pixelSize = 0;
    int width = 0;
    int height = 0;
    /// Coverage, one byte a texel, row 0 first.
    std::vector<uint8_t> coverage;
    /// Above and below the baseline (descent is negative), and the extra gap between lines.
    float ascent = 0.0f;
    float descent = 0.0f;
    float lineGap = 0.0f;
    std::unordered_map<uint32_t, Glyph> glyphs;

    float LineHeight() const { return ascent - descent + lineGap; }
    /// The glyph of a code point, else the font's '?', else null.
    const Glyph* Find(uint32_t codepoint) const;
};

} // namespace Engine
