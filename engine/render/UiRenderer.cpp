/*
 * Turns the scene's canvases into one list of coloured, textured triangles and draws it in as few
 * GL calls as the drawing order permits. Build walks each canvas's objects; every graphic is
 * generated into _scratch, copied by Emit into _vertices, and recorded by AddPiece with its bounds
 * and opacity. MakeBatches then drops covered pieces and copies the rest to _drawn, which Flush
 * uploads and draws. Initialize must succeed before Flush, and Build must come before Flush in a
 * frame. Font, text layouts, fitted sizes and atlas textures are kept between frames, so an
 * unchanged text costs little.
 */
#include "engine/render/UiRenderer.h"

#include "engine/render/CameraImage.h"

#include "engine/core/Scene.h"
#include "engine/render/Font.h"
#include "engine/render/TextFit.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>

namespace Engine {

namespace {

// Positions arrive in device pixels and are mapped to clip space: with a viewport 1080 wide, x =
// 270 gives 270 / 1080 * 2 - 1 = -0.5. Y is not flipped, so pixel rows count upwards. The three
// attribute locations must match those Initialize sets up.
const char* UiVertexSource = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Three fragment shaders rather than one with a switch: a plain rectangle reads no texture, and
// the software rasteriser pays for every instruction of every pixel.
const char* UiFlatFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* UiTexturedFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Coverage textures (glyph atlases) hold alpha in their one channel.
const char* UiCoverageFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r); }
)";

const Rect FullUv({0.0f, 0.0f}, {1.0f, 1.0f});

// Canvas units to device pixels. Position and size both scale, since the two spaces share their
// origin: min (10, 20), size (100, 50) at 1.5 becomes min (15, 30), size (150, 75).
Rect Scaled(const Rect& rect, float scale) {
    return Rect(rect.min * scale, rect.size * scale);
}

} // namespace

UiRenderer::~UiRenderer() {
    Destroy();
}

// All programs share the vertex shader, so one vertex layout serves them. The flat shader declares
// no uTexture, which is why Flush checks that location before setting it.
bool UiRenderer::Program::Build(const char* name, const char* fragment) {
    if (!program.Build(name, UiVertexSource, fragment)) return false;
    viewport = program.Uniform("uViewport");
    texture = program.Uniform("uTexture");
    return true;
}

bool UiRenderer::Initialize() {
    // Programs come first: when one fails, no vertex array or buffer has been made yet.
    if (!_flat.Build("ui flat", UiFlatFragment) || !_textured.Build("ui textured", UiTexturedFragment) ||
        !_coverage.Build("ui coverage", UiCoverageFragment))
        return false;
    glGenVertexArrays(1, &_array);
    glGenBuffers(1, &_buffer);
    glBindVertexArray(_array);
    // The buffer must be bound before the attribute pointers are set, because each pointer
    // remembers the buffer bound at that moment. The vertex array does not keep the
    // GL_ARRAY_BUFFER binding itself, so Flush binds the buffer again to fill it.
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    return true;
}

// The ids are zeroed and the map emptied, so the destructor's call after an explicit Destroy
// deletes no array, buffer or atlas texture twice.
void UiRenderer::Destroy() {
    _flat.program.Destroy();
    _textured.program.Destroy();
    _coverage.program.Destroy();
    if (_array) glDeleteVertexArrays(1, &_array);
    if (_buffer) glDeleteBuffers(1, &_buffer);
    _array = _buffer = 0;
    for (auto& [size, texture] : _atlasTextures)
        glDeleteTextures(1, &texture);
    _atlasTextures.clear();
}

void UiRenderer::Build(const Scene& scene, const Letterbox& letterbox, TextureCache& textures,
                       RenderStats& stats) {
    // Their order may change any frame, which costs no walk.
    std::vector<Canvas*> canvases = _canvasQuery.Get(scene);
    // Filtering and sorting work on this local list. The sort is stable, so canvases of equal
    // sortOrder keep the order the query gave them.
    std::erase_if(canvases, [](const Canvas* canvas) { return !canvas->IsActiveAndEnabled(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    _vertices.clear();
    _pieces.clear();
    Vector2 screen(static_cast<float>(letterbox.Width()), static_cast<float>(letterbox.Height()));
    for (Canvas* canvas : canvases) {
        // The letterbox is the device screen the canvas lays itself out on.
        if (canvas->ScreenSize() != screen) canvas->SetScreenSize(screen);
        // Each canvas starts with group alpha 1: fading is inherited through its own objects only,
        // never from a canvas it is nested in.
        DrawObject(canvas->GetSceneObject(), true, canvas->ScaleFactor(), 1.0f, textures, stats);
    }
    // Runs once after all canvases, since a graphic of a later canvas can hide pieces of an
    // earlier one.
    MakeBatches();
    // Layouts of texts not drawn this frame (hidden, or gone) are dropped.
    std::erase_if(_laidOut, [this](const auto& entry) { return entry.second.frame != _layoutFrame; });
    // BuildText stamps the layouts it uses with the current number. It must advance after the
    // erase above; advanced before, every layout would look stale and be rebuilt each frame.
    ++_layoutFrame;
}

// Draws the object's own graphics, then recurses into its children. Returning early skips the
// whole subtree, not just this object.
void UiRenderer::DrawObject(SceneObject& object, bool isCanvasRoot, float scale, float groupAlpha,
                            TextureCache& textures, RenderStats& stats) {
    if (!object.ActiveInHierarchy()) return;
    if (!isCanvasRoot && object.GetComponent<Canvas>()) return; // its own layer, drawn in its turn
    auto* rectTransform = ComponentCast::To<RectTransform>(&object.GetTransform());
    if (!rectTransform) return; // below here nothing is laid out on the screen
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25. groupAlpha is a by-value parameter, so
    // the change reaches this object and its descendants but not its siblings.
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group && group->IsEnabled())
        groupAlpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    // Written as a negated comparison so that a NaN alpha stops here too.
    if (!(groupAlpha > 0.0f)) return; // faded out: nothing below shows
    Rect rect = rectTransform->ScreenRect();
    const Outline* outline = object.GetComponent<Outline>();
    if (outline && !outline->IsEnabled()) outline = nullptr;
    for (const auto& component : object.Components()) {
        if (!component->IsEnabled()) continue;
        // Emit sends everything in _scratch with one texture and mode, so what the previous
        // component left there must go first.
        _scratch.clear();
        if (auto* image = ComponentCast::To<Image>(component.get())) {
            bool opaqueTexture = false;
            unsigned texture = BuildImage(*image, rect, scale, textures, stats, opaqueTexture);
            Mode mode = texture == textures.White() ? Mode::Flat : Mode::Color;
            if (texture) Emit(texture, mode, opaqueTexture, outline, scale, image->color.a, groupAlpha);
        } else if (auto* view = ComponentCast::To<CameraImage>(component.get())) {
            // A framebuffer's texture has its first row at the bottom, as the sprites' textures do.
            if (view->RenderedTexture() && !rect.IsEmpty()) {
                UiGeometry::AddFilled(_scratch, Scaled(rect, scale), FullUv, view->color, Image::FillMethod::None, 1.0f);
                // The view counts as an opaque texture, so with a colour alpha of 1 and no fading
                // it is written without blending and can hide what lies beneath it.
                Emit(view->RenderedTexture(), Mode::Color, true, outline, scale, view->color.a, groupAlpha);
            }
        } else if (auto* text = ComponentCast::To<Text>(component.get())) {
            unsigned texture = BuildText(*text, rect, scale);
            if (texture) Emit(texture, Mode::Coverage, false, outline, scale, text->color.a, groupAlpha);
        }
    }
    for (const auto& child : object.Children())
        DrawObject(*child, false, scale, groupAlpha, textures, stats);
}

// Fills _scratch and sets opaqueTexture, which tells whether the texture alone would let anything
// show through; the vertex alpha is judged later, in AddPiece. The flag is set on every path that
// returns a texture.
unsigned UiRenderer::BuildImage(const Image& image, const Rect& rect, float scale, TextureCache& textures,
                                RenderStats& stats, bool& opaqueTexture) {
    if (rect.IsEmpty()) return 0;
    Rect device = Scaled(rect, scale);
    const Sprite* sprite = image.sprite.Get();
    const GpuTexture* texture =
        sprite && !sprite->texture.empty() ? textures.File(sprite->texture, stats) : nullptr;
    // No sprite, an unnamed texture or one the cache did not deliver all end as a plain rectangle.
    // Returning the white texture is what makes DrawObject choose Mode::Flat.
    if (!texture) {
        UiGeometry::AddFilled(_scratch, device, FullUv, image.color, image.fillMethod, image.FillAmount());
        opaqueTexture = true;
        return textures.White();
    }
    opaqueTexture = texture->opaque;
    // Slicing applies only without a fill method; a partly filled image is drawn unsliced even
    // when its sprite has a border.
    if (sprite->HasBorder() && image.fillMethod == Image::FillMethod::None) {
        // The sprite's stated size wins over the texture's, so the border keeps its proportion
        // when the texture is stored at another resolution. A 16 pixel border on a 64 pixel sprite
        // is 0.25 in texture coordinates, and at scale 2 it covers 32 device pixels.
        Vector2 pixels =
            sprite->pixelSize.x > 0.0f && sprite->pixelSize.y > 0.0f
                ? sprite->pixelSize
                : Vector2(static_cast<float>(texture->width), static_cast<float>(texture->height));
        // A sprite pixel is a reference pixel.
        Vector4 uvBorder = sprite->border / Vector4(pixels.x, pixels.y, pixels.x, pixels.y);
        UiGeometry::AddSliced(_scratch, device, FullUv, sprite->border * scale, uvBorder, image.color);
    } else {
        UiGeometry::AddFilled(_scratch, device, FullUv, image.color, image.fillMethod, image.FillAmount());
    }
    return texture->id;
}

unsigned UiRenderer::BuildText(const Text& text, const Rect& rect, float scale) {
    if (text.text.empty() || text.fontSize <= 0) return 0;
    // The attempt is remembered even when it fails, so a missing font is not looked for again by
    // every text in every frame.
    if (!_fontTried) {
        _fontTried = true;
        _font = Font::Default();
    }
    if (!_font) return 0;
    // The size is fitted in canvas units and then scaled: 24 at scale 1.5 asks for 36 device
    // pixels. Glyphs from a 32 pixel atlas would then be enlarged by 36 / 32 = 1.125.
    float pixels = static_cast<float>(FittedSize(text, rect.size)) * scale;
    int atlasSize = Font::AtlasSizeFor(pixels);
    const FontAtlas* atlas = _font->Atlas(atlasSize);
    if (!atlas || atlas->coverage.empty()) return 0;
    Rect device = Scaled(rect, scale);
    // The layout of a text that did not change since the last frame is the last frame's.
    float glyphScale = pixels / static_cast<float>(atlasSize);
    LaidOutText& laid = _laidOut[&text];
    // A new entry has a null atlas and so never matches. Comparing the contents also covers
    // another text that later lives at the same address. Colour and position are left out because
    // AddGlyphs applies them each frame, so a text that moves or fades keeps its layout.
    if (laid.atlas != atlas || laid.scale != glyphScale || laid.box != device.size ||
        laid.alignment != text.alignment || laid.text != text.text) {
        laid.glyphs = TextLayout::Build(*atlas, _font, glyphScale, text.text, device.size, text.alignment);
        laid.atlas = atlas;
        laid.scale = glyphScale;
        laid.box = device.size;
        laid.alignment = text.alignment;
        laid.text = text.text;
    }
    laid.frame = _layoutFrame;
    UiGeometry::AddGlyphs(_scratch, laid.glyphs, device.min, text.color);
    return AtlasTexture(atlasSize);
}

// Returns the font size in canvas units. A minimum that is not positive, or not below fontSize,
// means no shrinking. Needs _font, which BuildText has checked before calling.
int UiRenderer::FittedSize(const Text& text, Vector2 box) {
    if (text.minFontSize <= 0 || text.minFontSize >= text.fontSize) return text.fontSize;
    Fitted& fitted = _fitted[&text];
    int alignment = static_cast<int>(text.alignment);
    // Size 0 marks an entry that operator[] has just created.
    if (fitted.size == 0 || fitted.text != text.text || fitted.box != box || fitted.fontSize != text.fontSize ||
        fitted.minFontSize != text.minFontSize || fitted.alignment != alignment) {
        // Clearing destroys the entry that fitted refers to, so the reference must not be used
        // afterwards; the call starts over with a fresh lookup. It recurses once at most, as the
        // map then holds a single entry.
        if (_fitted.size() > 4096) { // texts come and go with the screens; start again now and then
            _fitted.clear();
            return FittedSize(text, box);
        }
        fitted = Fitted{text.text, box, text.fontSize, text.minFontSize, alignment, TextFit::Size(*_font, text, box)};
    }
    return fitted.size;
}

// Each outline copy and the graphic itself become separate pieces, so each is judged on its own
// for covering and blending.
void UiRenderer::Emit(unsigned texture, Mode mode, bool opaqueTexture, const Outline* outline, float scale,
                      float graphicAlpha, float groupAlpha) {
    // Alpha 0 (its outline's too, which takes the graphic's alpha) leaves every pixel as it was,
    // yet would cost a blended pass over its rectangle: invisible touch areas cover the screen.
    if (_scratch.empty() || !(graphicAlpha > 0.0f)) return;
    if (groupAlpha < 1.0f) {
        for (UiVertex& vertex : _scratch)
            vertex.color.a *= groupAlpha;
        // Keeps the outline in step with the faded graphic: outline alpha 0.5, graphic 0.8 and
        // group 0.5 give 0.5 * (0.8 * 0.5) = 0.2.
        graphicAlpha *= groupAlpha;
    }
    auto append = [&](Vector2 offset, const Color* color) {
        size_t first = _vertices.size();
        // Vertices are taken by value: _scratch must stay unshifted and uncoloured for the next
        // copy.
        for (UiVertex vertex : _scratch) {
            vertex.position += offset;
            if (color) vertex.color = *color;
            _vertices.push_back(vertex);
        }
        AddPiece(texture, mode, opaqueTexture, first);
    };
    if (outline) {
        Color color = outline->effectColor;
        color.a *= graphicAlpha;
        Vector2 d = outline->effectDistance * scale;
        for (Vector2 offset :
             {Vector2(d.x, d.y), Vector2(d.x, -d.y), Vector2(-d.x, d.y), Vector2(-d.x, -d.y)})
            append(offset, &color);
    }
    append(Vector2(0.0f), nullptr);
}

// Takes every vertex from first to the end of _vertices as the piece, so it must run right after
// they are appended and before any others.
void UiRenderer::AddPiece(unsigned texture, Mode mode, bool opaqueTexture, size_t first) {
    Piece piece;
    piece.texture = texture;
    piece.mode = mode;
    piece.first = first;
    piece.count = _vertices.size() - first;
    Vector2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    // Glyph edges are partly transparent, so coverage pieces always blend.
    bool opaque = mode != Mode::Coverage && opaqueTexture;
    double area = 0.0;
    for (size_t i = first; i < _vertices.size(); ++i) {
        const UiVertex& vertex = _vertices[i];
        low = glm::min(low, vertex.position);
        high = glm::max(high, vertex.position);
        // Alpha 1 exactly: the blend then gives the source colour and alpha, bit for bit.
        if (!(vertex.color.a >= 1.0f)) opaque = false;
    }
    // Every three vertices are one triangle, whose area is half the cross product of two edges.
    // Taking the absolute value makes the winding irrelevant.
    for (size_t i = first; i + 2 < _vertices.size(); i += 3) {
        Vector2 a = _vertices[i].position, b = _vertices[i + 1].position, c = _vertices[i + 2].position;
        area += 0.5 * std::fabs(static_cast<double>((b - a).x) * (c - a).y -
                                static_cast<double>((b - a).y) * (c - a).x);
    }
    piece.bounds = Rect(low, high - low);
    piece.opaque = opaque;
    // Triangles inside their bounds (as every graphic's are) that add up to its area, without
    // overlapping (the generators never overlap), fill it: a plain or nine-sliced rectangle.
    double boundsArea = static_cast<double>(piece.bounds.size.x) * piece.bounds.size.y;
    // A 100 by 50 rectangle made of two triangles of 2500 matches its bounds of 5000, with 0.5
    // allowed for rounding. A shape covering only half its bounds sums to 2500 and is not used as
    // a cover.
    piece.fills = opaque && !piece.bounds.IsEmpty() && std::fabs(area - boundsArea) <= 1e-4 * boundsArea;
    _pieces.push_back(piece);
}

void UiRenderer::MakeBatches() {
    _batches.clear();
    _drawn.clear();
    _covers.clear();
    // Back to front: a piece wholly inside a filling piece drawn after it never shows.
    std::vector<bool> hidden(_pieces.size(), false);
    // The index is tested before it is decremented, so the unsigned loop ends after piece 0 and
    // does nothing when there are no pieces.
    for (size_t i = _pieces.size(); i-- > 0;) {
        const Piece& piece = _pieces[i];
        Vector2 low = piece.bounds.min, high = piece.bounds.Max();
        for (const Rect& cover : _covers) {
            Vector2 coverHigh = cover.Max();
            // Shared edges count as inside, so an equal rectangle hides the one beneath. Covers
            // are tried one at a time: a piece hidden only by two of them together is still drawn.
            if (low.x >= cover.min.x && low.y >= cover.min.y && high.x <= coverHigh.x &&
                high.y <= coverHigh.y) {
                hidden[i] = true;
                break;
            }
        }
        // Added after the test, so a piece cannot hide itself. A hidden piece need not be added:
        // the cover around it already hides whatever it would.
        if (!hidden[i] && piece.fills) _covers.push_back(piece.bounds);
    }
    for (size_t i = 0; i < _pieces.size(); ++i) {
        if (hidden[i]) continue;
        const Piece& piece = _pieces[i];
        // Only neighbours in drawing order are merged, because regrouping by texture would change
        // what lies on top. Textures A, B, A therefore make three batches.
        if (_batches.empty() || _batches.back().texture != piece.texture ||
            _batches.back().mode != piece.mode || _batches.back().opaque != piece.opaque)
            _batches.push_back(Batch{piece.texture, piece.mode, piece.opaque, _drawn.size(), 0});
        _drawn.insert(_drawn.end(), _vertices.begin() + static_cast<std::ptrdiff_t>(piece.first),
                      _vertices.begin() + static_cast<std::ptrdiff_t>(piece.first + piece.count));
        _batches.back().count += piece.count;
    }
}

// Uploads an atlas once per pixel size and reuses it until Destroy. A missing or empty atlas
// returns 0 and is not remembered, so the next call tries again.
unsigned UiRenderer::AtlasTexture(int pixelSize) {
    if (auto it = _atlasTextures.find(pixelSize); it != _atlasTextures.end()) return it->second;
    const FontAtlas* atlas = _font ? _font->Atlas(pixelSize) : nullptr;
    if (!atlas || atlas->coverage.empty()) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed bytes. With the default alignment of 4, a width of 510 would be read
    // as rows of 512 and the glyphs would come out skewed. The default is restored below for other
    // uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width, atlas->height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas->coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    _atlasTextures[pixelSize] = id;
    return id;
}

void UiRenderer::Flush(const Letterbox& letterbox, RenderStats& stats) {
    if (_drawn.empty()) return;
    auto start = std::chrono::steady_clock::now();
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Alpha has its own factors so that drawing over an opaque target leaves it opaque: 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_array);
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_drawn.size() * sizeof(UiVertex)), _drawn.data(),
                 GL_STREAM_DRAW);
    // Null and -1 match no batch, so the first one sets both program and blend state whatever was
    // set before; later batches change only what differs.
    const Program* current = nullptr;
    int blending = -1;
    for (const Batch& batch : _batches) {
        const Program& program = batch.mode == Mode::Flat    ? _flat
                                 : batch.mode == Mode::Color ? _textured
                                                             : _coverage;
        if (current != &program) {
            current = &program;
            program.program.Use();
            glUniform2f(program.viewport, static_cast<float>(letterbox.Width()),
                        static_cast<float>(letterbox.Height()));
            if (program.texture >= 0) glUniform1i(program.texture, 0);
        }
        // An opaque batch's blend would give its own colour and alpha: writing them is cheaper.
        if (blending != (batch.opaque ? 0 : 1)) {
            blending = batch.opaque ? 0 : 1;
            if (batch.opaque)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND);
        }
        // Flat batches leave the bound texture alone, as their shader samples none.
        if (batch.mode != Mode::Flat) glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
    }
    // Unbinding keeps later attribute calls from altering this vertex array.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    stats.uiTriangles += static_cast<int>(_drawn.size() / 3);
    stats.uiBatches += static_cast<int>(_batches.size());
    // Measures the time spent issuing the calls; GL may finish the drawing later.
    stats.drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace Engine
