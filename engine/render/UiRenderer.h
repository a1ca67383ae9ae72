#pragma once
// Draws the screen layer of a frame: every active, enabled Canvas by sort order (equal orders in
// scene order), and in each the elements depth first in hierarchy order, so later siblings and
// children lie on top. A canvas below another is a layer of its own and is not drawn by its
// parent. Images draw their sprite (nine-sliced when it has a border and no fill) or a plain
// rectangle, filled as their fill method says; texts draw in DejaVu Sans; an enabled Outline draws
// its graphic in the outline colour, offset each way by its distance, beneath it. A graphic of
// alpha 0 (an invisible touch area) is not drawn at all. Needs a current GL context, for its
// destruction too.
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/UiGeometry.h"

#include <map>
#include <vector>

namespace Engine {

class Canvas;
class Font;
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

    /// Into the letterbox's viewport, which must be the current one.
    void Draw(const Scene& scene, const Letterbox& letterbox, TextureCache& textures, RenderStats& stats);

private:
    enum class Mode { Color, Coverage };
    struct Batch {
        unsigned texture = 0;
        Mode mode = Mode::Color;
        size_t first = 0;
        size_t count = 0;
    };

    void DrawObject(SceneObject& object, bool isCanvasRoot, float scale, float groupAlpha,
                    TextureCache& textures, RenderStats& stats);
    /// Build a graphic's triangles into _scratch (device pixels) and return its texture; 0: nothing to draw.
    unsigned BuildImage(const Image& image, const Rect& rect, float scale, TextureCache& textures,
                        RenderStats& stats);
    unsigned BuildText(const Text& text, const Rect& rect, float scale);
    /// Moves _scratch to the frame's vertices, the outline's copies first.
    /// Appends the scratch quads; groupAlpha is what the canvas groups above multiply in.
    void Emit(unsigned texture, Mode mode, const Outline* outline, float scale, float graphicAlpha,
              float groupAlpha);
    unsigned AtlasTexture(int pixelSize);
    void Flush(const Letterbox& letterbox, RenderStats& stats);

    ShaderProgram _program;
    int _uViewport = -1;
    int _uTexture = -1;
    int _uCoverage = -1;
    unsigned _array = 0;
    unsigned _buffer = 0;
    std::vector<UiVertex> _vertices;
    std::vector<UiVertex> _scratch;
    std::vector<Batch> _batches;
    std::map<int, unsigned> _atlasTextures; // by pixel size
    Font* _font = nullptr;
    bool _fontTried = false;
};

} // namespace Engine
