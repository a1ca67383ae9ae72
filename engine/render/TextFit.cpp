/*
 * Lays a text out at a trial size, compares its glyph corners with the box, and steps the size
 * down until they fit.
 */
#include "engine/render/TextFit.h"

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Text.h"

namespace Engine {

bool TextFit::Fits(Font& font, std::string_view text, float size, Vector2 box, Alignment alignment) {
    // Written as a negation so that a NaN size also returns here.
    if (text.empty() || !(size > 0.0f)) return true;
    int atlasSize = Font::AtlasSizeFor(size);
    const FontAtlas* atlas = font.Atlas(atlasSize);
    if (!atlas) return true; // nothing is drawn, so nothing spills
    std::vector<GlyphQuad> glyphs =
        TextLayout::Build(*atlas, &font, size / static_cast<float>(atlasSize), text, box, alignment);
    // One pixel plus the padding share: size 50 allows 4 pixels past each edge.
    float slack = 1.0f + Slack * size;
    for (const GlyphQuad& glyph : glyphs) {
        if (glyph.min.x < -slack || glyph.min.y < -slack || glyph.max.x > box.x + slack ||
            glyph.max.y > box.y + slack)
            return false;
    }
    return true;
}

int TextFit::Size(Font& font, const Text& text, Vector2 box) {
    int size = text.fontSize;
    if (text.minFontSize <= 0 || text.minFontSize >= size) return size;
    // From 25 with a minimum of 20 this tries 25, 23 and 21, then returns 20 untested.
    while (size > text.minFontSize && !Fits(font, text.text, static_cast<float>(size), box, text.alignment))
        size = std::max(text.minFontSize, size - 2);
    return size;
}

} // namespace Engine
