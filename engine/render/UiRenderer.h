#pragma once
// Draws the screen layer of a frame: every active, enabled Canvas by sort order (equal orders in
// scene order), and in each the elements depth first in hierarchy order, so later siblings and
// children lie on top. A canvas below another is a layer of its own and is not drawn by its
// parent. Images draw their sprite (nine-sliced when it has a border and no fill) or a plain
// rectangle, filled as their fill method says; texts draw in DejaVu Sans; an enabled Outline draws
// its graphic in the outline colour, offset each way by its distance, beneath it. A graphic of
// alpha 0 (an invisible touch area) is not drawn at all. Every pixel the software rasteriser blends
// costs, so what is drawn is trimmed without changing the picture: a graphic that a later opaque
// rectangle wholly covers is left out, opaque graphics are written without blending, and plain
// rectangles use a shader that reads no texture. The opaque rectangles are also offered to the
// caller (Covers), so the 3D layer need not shade what they hide. Needs a current GL context, for
// its destruction too.
#include "engine/core/SceneQuery.h"
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UiGeometry.h"
#include "engine/ui/Alignment.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Canvas;
class Font;
class FontAtlas;
class Image;
class Outline;
class Scene;
class SceneObject;
class Text;
class TextureCache;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Initialize();
    void Destroy();

    /// Lays out the frame's screen layer and builds its triangles (uploading sprites and glyph
    /// atlases it needs), without drawing.
    void Build(const Scene& scene, const Letterbox& letterbox, TextureCache& textures, RenderStats& stats);
    /// Draws what Build made into the current viewport (the letterbox's).
    void Flush(const Letterbox& letterbox, RenderStats& stats);
    /// After Build: the rectangles (letterbox pixels, y up) that opaque graphics of the screen
    /// layer fill completely, so nothing drawn before the screen layer shows there.
    const std::vector<Rect>& Covers() const { return _covers; }

private:
    // Flat: an untextured colour; Color: colour times a texture; Coverage: a glyph atlas's alpha.
    enum class Mode { Flat, Color, Coverage };
    // The triangles of one graphic (or one outline copy), in drawing order.
    struct Piece {
        unsigned texture = 0;
        Mode mode = Mode::Flat;
        size_t first = 0;
        size_t count = 0;
        Rect bounds;
        bool opaque = false; // writes its colour over what is below: blending changes nothing
        bool fills = false;  // opaque and fills every pixel of bounds
    };
    struct Batch {
        unsigned texture = 0;
        Mode mode = Mode::Flat;
        bool opaque = false;
        size_t first = 0;
        size_t count = 0;
    };
    struct Program {
        ShaderProgram program;
        int viewport = -1;
        int texture = -1;
        bool Build(const char* name, const char* fragment);
    };

    void DrawObject(SceneObject& object, bool isCanvasRoot, float scale, float groupAlpha,
                    TextureCache& textures, RenderStats& stats);
    /// Build a graphic's triangles into _scratch (device pixels) and return its texture; 0: nothing to draw.
    unsigned BuildImage(const Image& image, const Rect& rect, float scale, TextureCache& textures,
                        RenderStats& stats, bool& opaqueTexture);
    unsigned BuildText(const Text& text, const Rect& rect, float scale);
    /// Moves _scratch to the frame's vertices, the outline's copies first.
    /// Appends the scratch quads; groupAlpha is what the canvas groups above multiply in.
    void Emit(unsigned texture, Mode mode, bool opaqueTexture, const Outline* outline, float scale,
              float graphicAlpha, float groupAlpha);
    void AddPiece(unsigned texture, Mode mode, bool opaqueTexture, size_t first);
    /// Leaves out the pieces a later filling piece covers and groups the rest into batches.
    void MakeBatches();
    unsigned AtlasTexture(int pixelSize);

    Program _flat;
    Program _textured;
    Program _coverage;
    unsigned _array = 0;
    unsigned _buffer = 0;
    std::vector<UiVertex> _vertices; // every piece's, as built
    SceneQuery<Canvas> _canvasQuery; // the canvases, found again when the hierarchy changed
    std::vector<UiVertex> _drawn;    // the pieces left after culling, batch by batch
    std::vector<UiVertex> _scratch;
    // Each drawn text's last layout, with what it was made from (see BuildText).
    struct LaidOutText {
        const FontAtlas* atlas = nullptr;
        float scale = 0.0f;
        Vector2 box{0.0f};
        Alignment alignment{};
        std::string text;
        std::vector<GlyphQuad> glyphs;
        uint64_t frame = 0;
    };
    std::map<const Text*, LaidOutText> _laidOut;
    uint64_t _layoutFrame = 1;
    std::vector<Piece> _pieces;
    std::vector<Batch> _batches;
    std::vector<Rect> _covers;
    std::map<int, unsigned> _atlasTextures; // by pixel size
    Font* _font = nullptr;
    bool _fontTried = false;
    // A shrinking text's size for what it last showed in what box; an entry left by a destroyed
    // text is only ever read for the same text in the same box, so it stays right.
    struct Fitted {
        std::string text;
        Vector2 box{0.0f};
        int fontSize = 0;
        int minFontSize = 0;
        int alignment = 0;
        int size = 0;
    };
    std::unordered_map<const Text*, Fitted> _fitted;
    int FittedSize(const Text& text, Vector2 box);
};

} // namespace Engine
