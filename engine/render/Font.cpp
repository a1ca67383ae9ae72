/*
 * Turns a TrueType file into glyph atlases with stb_truetype. Load keeps the file's bytes and the
 * parsed font info together, Atlas rasterises a size on its first request and caches it, and
 * Kerning scales the font's own pair values to an atlas's size. Rasterise packs the fixed
 * character set into one coverage bitmap and records each glyph's quad, texture coordinates and
 * advance.
 */
#include "engine/render/Font.h"

#include "engine/services/Log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

// Static, so no other copy of stb_truetype in the program can clash with this one.
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace Engine {

namespace {

// A run of code points from first to first + count - 1. The runs must not overlap, since the atlas
// keeps one glyph per code point.
struct CodepointRange {
    int first;
    int count;
};
constexpr CodepointRange CharacterSet[] = {
    {0x20, 0x7F - 0x20},       // printable ASCII
    {0xA0, 0x180 - 0xA0},      // Latin-1 and Latin Extended-A
    {0x2010, 0x2028 - 0x2010}, // dashes, quotes, bullet, ellipsis
    {0x20AC, 1},               // euro
    {0x2122, 1},               // trade mark
    {0x25CB, 1},               // white circle: an open item of a checklist
    {0x2713, 1},               // check mark
};

} // namespace

Font::Font() = default;
Font::~Font() = default;

bool Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) file.clear();
    // A file that cannot be opened and an empty one both arrive here with no bytes.
    if (file.empty()) {
        Log::Error("Font: cannot read " + path + "; texts are not drawn.");
        return false;
    }
    auto info = std::make_unique<stbtt_fontinfo>();
    // Index 0 takes the first font when the file is a collection; a negative offset means the data
    // is no known font.
    int offset = stbtt_GetFontOffsetForIndex(file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info.get(), file.data(), offset)) {
        Log::Error("Font: " + path + " is not a TrueType font; texts are not drawn.");
        return false;
    }
    // Members change only once parsing has succeeded, so a failed Load keeps the font that was
    // there before.
    _path = path;
    _file = std::move(file); // the font info points into the bytes; moving a vector keeps its buffer
    _info = std::move(info);
    // The old atlases show the old font. Pointers handed out by Atlas dangle from here on.
    _atlases.clear();
    return true;
}

Font* Font::Default() {
    static Font font;
    static bool tried = false;
    if (!tried) {
        // Set before loading, so a missing font is tried and logged only once.
        tried = true;
        font.Load(DefaultPath);
    }
    return font.IsLoaded() ? &font : nullptr;
}

// 17.6 gives 18, 2 gives 6 and 300 gives 128. NaN and infinity are caught first because lround has
// no defined result for them.
int Font::AtlasSizeFor(float pixelSize) {
    if (!std::isfinite(pixelSize)) return MinPixelSize;
    return std::clamp(static_cast<int>(std::lround(pixelSize)), MinPixelSize, MaxPixelSize);
}

const FontAtlas* Font::Atlas(int pixelSize) {
    if (!IsLoaded()) return nullptr;
    pixelSize = std::clamp(pixelSize, MinPixelSize, MaxPixelSize);
    auto& slot = _atlases[pixelSize];
    // A size whose glyphs did not fit is cached too, as an atlas without glyphs, so it is not
    // rasterised again on each call.
    if (!slot) slot = Rasterise(pixelSize);
    return slot.get();
}

float Font::Kerning(const FontAtlas& atlas, uint32_t left, uint32_t right) const {
    if (!IsLoaded()) return 0.0f;
    // For a font of 2048 units per em at 32 pixels the scale is 1/64, so a kern of -128 units
    // becomes -2 pixels.
    float scale = stbtt_ScaleForMappingEmToPixels(_info.get(), static_cast<float>(atlas.pixelSize));
    return scale * static_cast<float>(stbtt_GetCodepointKernAdvance(_info.get(), static_cast<int>(left),
                                                                    static_cast<int>(right)));
}

std::unique_ptr<FontAtlas> Font::Rasterise(int pixelSize) const {
    auto atlas = std::make_unique<FontAtlas>();
    atlas->pixelSize = pixelSize;
    float scale = stbtt_ScaleForMappingEmToPixels(_info.get(), static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(_info.get(), &ascent, &descent, &lineGap);
    atlas->ascent = ascent * scale;
    atlas->descent = descent * scale;
    atlas->lineGap = lineGap * scale;

    int total = 0;
    for (const CodepointRange& range : CharacterSet)
        total += range.count;
    // Sized once and never grown, because the ranges below keep pointers into it.
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(total));
    std::vector<stbtt_pack_range> ranges;
    int at = 0;
    for (const CodepointRange& range : CharacterSet) {
        stbtt_pack_range r{};
        // STBTT_POINT_SIZE makes the packer scale by the em square, as the metrics above do; a
        // plain size would scale by ascent to descent and the two would disagree.
        r.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
        r.first_unicode_codepoint_in_range = range.first;
        r.num_chars = range.count;
        r.chardata_for_range = packed.data() + at;
        ranges.push_back(r);
        at += range.count;
    }

    // Start from an estimate of the glyphs' area and grow until everything fits.
    int width = 64;
    // The set has 347 code points. At 16 pixels the estimate is 347 * 18 * 18 * 0.7, about 78700,
    // so the width stops at 512, where 256 squared (65536) is too small.
    while (width < 4096 &&
           static_cast<double>(width) * width < total * (pixelSize + 2.0) * (pixelSize + 2.0) * 0.7)
        width *= 2;
    // The width stays fixed while the height doubles, here 256, then 512, and so on up to 4096.
    for (int height = width / 2; height <= 4096; height *= 2) {
        std::vector<uint8_t> bitmap(static_cast<size_t>(width) * height, 0);
        stbtt_pack_context context;
        // Stride 0 means tightly packed rows; the 1 is a pixel of padding that keeps neighbouring
        // glyphs from bleeding into each other when filtered.
        if (!stbtt_PackBegin(&context, bitmap.data(), width, height, 0, 1, nullptr)) break;
        int fitted =
            stbtt_PackFontRanges(&context, _file.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
        stbtt_PackEnd(&context);
        if (!fitted) continue;
        atlas->width = width;
        atlas->height = height;
        atlas->coverage = std::move(bitmap);
        break;
    }
    if (atlas->coverage.empty()) {
        Log::Error("Font: the glyphs of " + _path + " at " + std::to_string(pixelSize) +
                   " px do not fit an atlas.");
        return atlas;
    }

    Vector2 texel(1.0f / atlas->width, 1.0f / atlas->height);
    at = 0;
    for (const CodepointRange& range : CharacterSet) {
        // The index advances in the loop header, so a skipped code point still keeps it in step
        // with the packed data.
        for (int i = 0; i < range.count; ++i, ++at) {
            const stbtt_packedchar& c = packed[static_cast<size_t>(at)];
            int codepoint = range.first + i;
            // Code points the font lacks pack as its missing glyph; keep them out so '?' stands in.
            if (codepoint != ' ' && stbtt_FindGlyphIndex(_info.get(), codepoint) == 0) continue;
            Glyph glyph;
            // Offsets are measured downwards from the baseline, so negating them also swaps top
            // and bottom: yoff -12 and yoff2 3 give a quad from -3 to 12.
            glyph.min = {c.xoff, -c.yoff2};
            glyph.max = {c.xoff2, -c.yoff};
            // The bitmap's rows run downwards, the quad's y upwards.
            glyph.uvMin = Vector2(c.x0, c.y1) * texel;
            glyph.uvMax = Vector2(c.x1, c.y0) * texel;
            glyph.advance = c.xadvance;
            atlas->glyphs.emplace(static_cast<uint32_t>(codepoint), glyph);
        }
    }
    return atlas;
}

} // namespace Engine
