#pragma once
// A TrueType font, rasterised on demand into one atlas per pixel size (sizes are rounded to whole
// pixels and capped, so a text drawn larger than the cap is scaled up from the largest atlas).
// The character set is printable ASCII, Latin-1, Latin Extended-A and common punctuation.
#include "engine/render/FontAtlas.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace Engine {

class Font {
public:
    static constexpr int MinPixelSize = 6;
    static constexpr int MaxPixelSize = 128;
    static constexpr const char* DefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// False, after logging, when the file is missing or not a font.
    bool Load(const std::string& path);
    bool IsLoaded() const { return _info != nullptr; }
    const std::string& Path() const { return _path; }

    /// DejaVu Sans, loaded on first use; null (logged once) when it is not installed.
    static Font* Default();

    /// The atlas for a size in pixels (clamped to MinPixelSize..MaxPixelSize); null when not loaded.
    const FontAtlas* Atlas(int pixelSize);
    /// The atlas size that serves a text of this many pixels.
    static int AtlasSizeFor(float pixelSize);
    /// Extra advance between two code points at an atlas's size (kerning; usually zero or negative).
    float Kerning(const FontAtlas& atlas, uint32_t left, uint32_t right) const;

private:
    std::unique_ptr<FontAtlas> Rasterise(int pixelSize) const;

    std::string _path;
    std::vector<unsigned char> _file;
    std::unique_ptr<stbtt_fontinfo> _info;
    std::map<int, std::unique_ptr<FontAtlas>> _atlases;
};

} // namespace Engine
