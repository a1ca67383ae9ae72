#pragma once
// Places the glyphs of a text in a box: explicit line breaks, words wrapped at the box's width (a
// word longer than a line keeps a line of its own), each line aligned horizontally and the block
// of lines vertically as the alignment says. Lines that do not fit the box's height still come
// out, below or above it. Positions are pixels from the box's lower-left corner, y up.
#include "engine/math/Vector.h"
#include "engine/ui/Alignment.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine {

class Font;
class FontAtlas;

struct GlyphQuad {
    Vector2 min{0.0f};
    Vector2 max{0.0f};
    Vector2 uvMin{0.0f};
    Vector2 uvMax{0.0f};
};

class TextLayout {
public:
    /// scale: output pixels per atlas pixel (above 1 when the text is larger than the atlas).
    /// font, when given, adds kerning.
    static std::vector<GlyphQuad> Build(const FontAtlas& atlas, const Font* font, float scale,
                                        std::string_view text, Vector2 boxSize, Alignment alignment);
    /// UTF-8 to code points; malformed bytes read as U+FFFD.
    static std::vector<uint32_t> DecodeUtf8(std::string_view text);
};

} // namespace Engine
