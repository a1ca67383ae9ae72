/*
 * Turns UTF-8 text into positioned glyph quads. Build decodes the text to code points, splits it
 * into paragraphs at line feeds and lets WrapParagraph break each into Lines, which are index
 * ranges into the decoded text. It then places the block and walks each line with a pen. Wrapping
 * and placing both take their advances from Measurer, so a line's measured width agrees with where
 * its glyphs land.
 */
#include "engine/render/TextLayout.h"

#include "engine/render/Font.h"
#include "engine/render/FontAtlas.h"

#include <cmath>

namespace Engine {

namespace {

constexpr uint32_t Replacement = 0xFFFD;

struct Line {
    size_t begin = 0; // code point indices, end exclusive, trailing spaces left out
    size_t end = 0;
    float width = 0.0f;
};

class Measurer {
public:
    Measurer(const FontAtlas& atlas, const Font* font, float scale, const std::vector<uint32_t>& text)
        : _atlas(atlas), _font(font), _scale(scale), _text(text) {}

    // The advance includes the kerning towards the next code point, in output pixels. A glyph the
    // atlas lacks adds no advance of its own.
    float Advance(size_t i) const {
        const Glyph* glyph = _atlas.Find(_text[i]);
        float advance = glyph ? glyph->advance : 0.0f;
        if (_font && i + 1 < _text.size()) advance += _font->Kerning(_atlas, _text[i], _text[i + 1]);
        return advance * _scale;
    }
    float Width(size_t begin, size_t end) const {
        float width = 0.0f;
        for (size_t i = begin; i < end; ++i)
            width += Advance(i);
        return width;
    }

private:
    const FontAtlas& _atlas;
    const Font* _font;
    float _scale;
    const std::vector<uint32_t>& _text;
};

// Only these two allow a wrap; a no-break space counts as part of its word.
bool IsSpace(uint32_t c) {
    return c == ' ' || c == '\t';
}

// Greedy wrapping of one paragraph [begin, end).
void WrapParagraph(const Measurer& measure, const std::vector<uint32_t>& text, size_t begin, size_t end,
                   float maxWidth, std::vector<Line>& lines) {
    // Starts at the paragraph's first character, so leading spaces there are kept as an indent.
    Line line{begin, begin, 0.0f};
    size_t i = begin;
    while (i < end) {
        size_t spaceEnd = i;
        while (spaceEnd < end && IsSpace(text[spaceEnd]))
            ++spaceEnd;
        size_t wordEnd = spaceEnd;
        while (wordEnd < end && !IsSpace(text[wordEnd]))
            ++wordEnd;
        if (wordEnd == spaceEnd) break; // only spaces are left
        // Measured from the line's start, so the spaces between words count. With 30 pixel words,
        // 10 pixel spaces and a limit of 75, two words take 70 and fit; a third would make 110 and
        // wraps.
        float withWord = measure.Width(line.begin, wordEnd);
        // The first test accepts a line's first word however wide it is, and a limit of 0 or less
        // turns wrapping off.
        if (line.end > line.begin && maxWidth > 0.0f && withWord > maxWidth) {
            lines.push_back(line);
            // The new line begins at the word itself, dropping the spaces at the break.
            line = Line{spaceEnd, wordEnd, measure.Width(spaceEnd, wordEnd)};
        } else {
            line.end = wordEnd;
            line.width = withWord;
        }
        i = wordEnd;
    }
    // Runs for an empty paragraph too, so a blank line keeps its height.
    lines.push_back(line);
}

} // namespace

std::vector<uint32_t> TextLayout::DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    // Each code point uses at least one byte, so this is enough room.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t codepoint = lead;
        if (lead >= 0x80) {
            // The lead byte gives the number of continuation bytes and the top bits of the value.
            // For C3 A9, the lead leaves 3, and 3 << 6 | 0x29 makes 0xE9.
            if ((lead & 0xE0) == 0xC0)
                extra = 1, codepoint = lead & 0x1F;
            else if ((lead & 0xF0) == 0xE0)
                extra = 2, codepoint = lead & 0x0F;
            else if ((lead & 0xF8) == 0xF0)
                extra = 3, codepoint = lead & 0x07;
            else
                extra = text.size(); // a stray continuation byte or an invalid lead
        }
        // False when the sequence runs past the end of the text, which an extra of text.size()
        // forces for a bad lead byte.
        bool valid = i + extra < text.size();
        for (size_t k = 1; valid && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Resynchronise at the next byte.
            out.push_back(Replacement);
            ++i;
            continue;
        }
        out.push_back(codepoint);
        i += extra + 1;
    }
    return out;
}

std::vector<GlyphQuad> TextLayout::Build(const FontAtlas& atlas, const Font* font, float scale,
                                         std::string_view text, Vector2 boxSize, Alignment alignment) {
    std::vector<GlyphQuad> quads;
    // Written as a negation so that a NaN scale is refused as well.
    if (!(scale > 0.0f) || text.empty()) return quads;
    std::vector<uint32_t> codepoints = DecodeUtf8(text);
    Measurer measure(atlas, font, scale, codepoints);

    std::vector<Line> lines;
    size_t start = 0;
    // Runs one step past the end to close the last paragraph; text ending in a line feed thus gets
    // a blank last line.
    for (size_t i = 0; i <= codepoints.size(); ++i) {
        if (i < codepoints.size() && codepoints[i] != '\n') continue;
        // Drops the carriage return of a CR LF pair: in "a\r\nb" the first paragraph ends at 1,
        // not 2.
        size_t end = i > start && codepoints[i - 1] == '\r' ? i - 1 : i;
        WrapParagraph(measure, codepoints, start, end, boxSize.x, lines);
        start = i + 1;
    }

    Vector2 fraction = AlignmentFraction(alignment);
    // Lines are spaced by lineHeight, but the block adds only one ascent-to-descent extent: three
    // lines at 20 with an extent of 20 make 60.
    float lineHeight = atlas.LineHeight() * scale;
    float blockHeight =
        (static_cast<float>(lines.size()) - 1.0f) * lineHeight + (atlas.ascent - atlas.descent) * scale;
    // In a box 100 high, a block of 60 has its top at 100 for a fraction of 1, at 80 for 0.5 and
    // at 60 for 0.
    float blockTop = boxSize.y - (boxSize.y - blockHeight) * (1.0f - fraction.y);
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        // Whole pixels for the pen's start keep glyphs as crisp as the atlas made them.
        float baseline = std::round(blockTop - atlas.ascent * scale - static_cast<float>(l) * lineHeight);
        float pen = std::round((boxSize.x - line.width) * fraction.x);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph* glyph = atlas.Find(codepoints[i]);
            // Glyphs without an area, such as a space, give no quad but still move the pen.
            if (glyph && glyph->max.x > glyph->min.x && glyph->max.y > glyph->min.y) {
                GlyphQuad quad;
                quad.min = Vector2(pen, baseline) + glyph->min * scale;
                quad.max = Vector2(pen, baseline) + glyph->max * scale;
                quad.uvMin = glyph->uvMin;
                quad.uvMax = glyph->uvMax;
                quads.push_back(quad);
            }
            pen += measure.Advance(i);
        }
    }
    return quads;
}

} // namespace Engine
