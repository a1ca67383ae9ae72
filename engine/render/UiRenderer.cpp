#include "engine/render/UiRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/Font.h"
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
#include <cstddef>

namespace Engine {

namespace {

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

// Coverage textures (glyph atlases) hold alpha in their one channel.
const char* UiFragmentSource = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uCoverage;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    fragColor = uCoverage ? vec4(vColor.rgb, vColor.a * texel.r) : vColor * texel;
}
)";

const Rect FullUv({0.0f, 0.0f}, {1.0f, 1.0f});

Rect Scaled(const Rect& rect, float scale) {
    return Rect(rect.min * scale, rect.size * scale);
}

} // namespace

UiRenderer::~UiRenderer() {
    Destroy();
}

bool UiRenderer::Initialize() {
    if (!_program.Build("ui", UiVertexSource, UiFragmentSource)) return false;
    _uViewport = _program.Uniform("uViewport");
    _uTexture = _program.Uniform("uTexture");
    _uCoverage = _program.Uniform("uCoverage");
    glGenVertexArrays(1, &_array);
    glGenBuffers(1, &_buffer);
    glBindVertexArray(_array);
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

void UiRenderer::Destroy() {
    _program.Destroy();
    if (_array) glDeleteVertexArrays(1, &_array);
    if (_buffer) glDeleteBuffers(1, &_buffer);
    _array = _buffer = 0;
    for (auto& [size, texture] : _atlasTextures)
        glDeleteTextures(1, &texture);
    _atlasTextures.clear();
}

void UiRenderer::Draw(const Scene& scene, const Letterbox& letterbox, TextureCache& textures,
                      RenderStats& stats) {
    std::vector<Canvas*> canvases = scene.FindAll<Canvas>();
    std::erase_if(canvases, [](const Canvas* canvas) { return !canvas->IsActiveAndEnabled(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    _vertices.clear();
    _batches.clear();
    Vector2 screen(static_cast<float>(letterbox.Width()), static_cast<float>(letterbox.Height()));
    for (Canvas* canvas : canvases) {
        // The letterbox is the device screen the canvas lays itself out on.
        if (canvas->ScreenSize() != screen) canvas->SetScreenSize(screen);
        DrawObject(canvas->GetSceneObject(), true, canvas->ScaleFactor(), 1.0f, textures, stats);
    }
    Flush(letterbox, stats);
}

void UiRenderer::DrawObject(SceneObject& object, bool isCanvasRoot, float scale, float groupAlpha,
                            TextureCache& textures, RenderStats& stats) {
    if (!object.ActiveInHierarchy()) return;
    if (!isCanvasRoot && object.GetComponent<Canvas>()) return; // its own layer, drawn in its turn
    auto* rectTransform = ComponentCast::To<RectTransform>(&object.GetTransform());
    if (!rectTransform) return; // below here nothing is laid out on the screen
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group && group->IsEnabled())
        groupAlpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    if (!(groupAlpha > 0.0f)) return; // faded out: nothing below shows
    Rect rect = rectTransform->ScreenRect();
    const Outline* outline = object.GetComponent<Outline>();
    if (outline && !outline->IsEnabled()) outline = nullptr;
    for (const auto& component : object.Components()) {
        if (!component->IsEnabled()) continue;
        _scratch.clear();
        if (auto* image = ComponentCast::To<Image>(component.get())) {
            unsigned texture = BuildImage(*image, rect, scale, textures, stats);
            if (texture) Emit(texture, Mode::Color, outline, scale, image->color.a, groupAlpha);
        } else if (auto* text = ComponentCast::To<Text>(component.get())) {
            unsigned texture = BuildText(*text, rect, scale);
            if (texture) Emit(texture, Mode::Coverage, outline, scale, text->color.a, groupAlpha);
        }
    }
    for (const auto& child : object.Children())
        DrawObject(*child, false, scale, groupAlpha, textures, stats);
}

unsigned UiRenderer::BuildImage(const Image& image, const Rect& rect, float scale, TextureCache& textures,
                                RenderStats& stats) {
    if (rect.IsEmpty()) return 0;
    Rect device = Scaled(rect, scale);
    const Sprite* sprite = image.sprite.Get();
    const GpuTexture* texture =
        sprite && !sprite->texture.empty() ? textures.File(sprite->texture, stats) : nullptr;
    if (!texture) {
        UiGeometry::AddFilled(_scratch, device, FullUv, image.color, image.fillMethod, image.FillAmount());
        return textures.White();
    }
    if (sprite->HasBorder() && image.fillMethod == Image::FillMethod::None) {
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
    if (!_fontTried) {
        _fontTried = true;
        _font = Font::Default();
    }
    if (!_font) return 0;
    float pixels = static_cast<float>(text.fontSize) * scale;
    int atlasSize = Font::AtlasSizeFor(pixels);
    const FontAtlas* atlas = _font->Atlas(atlasSize);
    if (!atlas || atlas->coverage.empty()) return 0;
    Rect device = Scaled(rect, scale);
    std::vector<GlyphQuad> glyphs = TextLayout::Build(*atlas, _font, pixels / static_cast<float>(atlasSize),
                                                      text.text, device.size, text.alignment);
    UiGeometry::AddGlyphs(_scratch, glyphs, device.min, text.color);
    return AtlasTexture(atlasSize);
}

void UiRenderer::Emit(unsigned texture, Mode mode, const Outline* outline, float scale, float graphicAlpha,
                      float groupAlpha) {
    // Alpha 0 (its outline's too, which takes the graphic's alpha) leaves every pixel as it was,
    // yet would cost a blended pass over its rectangle: invisible touch areas cover the screen.
    if (_scratch.empty() || !(graphicAlpha > 0.0f)) return;
    if (groupAlpha < 1.0f) {
        for (UiVertex& vertex : _scratch)
            vertex.color.a *= groupAlpha;
        graphicAlpha *= groupAlpha;
    }
    auto append = [&](Vector2 offset, const Color* color) {
        if (_batches.empty() || _batches.back().texture != texture || _batches.back().mode != mode)
            _batches.push_back(Batch{texture, mode, _vertices.size(), 0});
        for (UiVertex vertex : _scratch) {
            vertex.position += offset;
            if (color) vertex.color = *color;
            _vertices.push_back(vertex);
        }
        _batches.back().count += _scratch.size();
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width, atlas->height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas->coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    _atlasTextures[pixelSize] = id;
    return id;
}

void UiRenderer::Flush(const Letterbox& letterbox, RenderStats& stats) {
    if (_vertices.empty()) return;
    auto start = std::chrono::steady_clock::now();
    _program.Use();
    glUniform2f(_uViewport, static_cast<float>(letterbox.Width()), static_cast<float>(letterbox.Height()));
    glUniform1i(_uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_array);
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(UiVertex)),
                 _vertices.data(), GL_STREAM_DRAW);
    for (const Batch& batch : _batches) {
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glUniform1i(_uCoverage, batch.mode == Mode::Coverage ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    stats.uiTriangles += static_cast<int>(_vertices.size() / 3);
    stats.uiBatches += static_cast<int>(_batches.size());
    stats.drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace Engine
