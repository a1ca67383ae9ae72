/*
 * Turns the running scene into one finished picture per call to Render, after Initialize has built
 * the programs in a current GL context. A frame goes through in a fixed order: camera images into
 * their own textures, the bars, the layout of the screen layer, the 3D layer, and last the screen
 * layer's drawing. The layout comes early because the rectangles it finds opaque let the 3D layer
 * skip the pixels under them. The 3D layer goes straight into the target, or into a smaller buffer
 * that is then stretched over the letterbox. Both ways share the mesh and texture caches, the
 * statistics and GL's state.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Framebuffer.h"
#include "engine/render/CameraImage.h"
#include "engine/render/PixelRects.h"
#include "engine/render/SceneLighting.h"

#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/render/UiRenderer.h"
#include "engine/services/Log.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Engine {

namespace {

// Rectangles given in the viewport's pixels: the scene drawn at a reduced scale stretched over
// them, or the depth buffer marked nearest under them. At z = -1 they lie on the near plane.
const char* RectVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
uniform vec2 uViewport;
out vec2 vUv;
void main() {
    vUv = aPosition / uViewport;
    gl_Position = vec4(vUv * 2.0 - 1.0, -1.0, 1.0);
}
)";
// Dividing the position by the viewport's size gives the texture coordinate too, so a rectangle
// covering part of the letterbox picks up the same part of the small scene.
const char* StretchFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";
// The colour written here never lands: MaskDepth turns colour writes off, and just the depth of
// the rectangle stays.
const char* MaskFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// A scaled scene's texel next to a hidden one is still read by the filter for the pixels beside
// the cover; the hidden texels keep this far (in texels) inside it.
constexpr float ScaledMaskMargin = 2.0f;

// Clears colour, depth and stencil together. The write masks are opened first because glClear
// obeys them, and a depth mask left shut would keep the last frame's depth. It obeys the scissor
// as well but not the viewport, so callers set or disable the scissor before calling. The cleared
// stencil is what SceneRenderer's shadows count from.
void ClearTo(const Color& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

} // namespace

// The four helpers live as long as the renderer, so Textures() and Meshes() have something to
// refer to even before Initialize and after Shutdown.
Renderer::Renderer()
    : _textures(std::make_unique<TextureCache>()), _meshes(std::make_unique<GpuMeshCache>()),
      _scene(std::make_unique<SceneRenderer>()), _ui(std::make_unique<UiRenderer>()) {}

// Defined here because destroying the unique_ptr members needs the complete types, which the
// header only forward declares.
Renderer::~Renderer() {
    Shutdown();
}

// Starts with Shutdown, so calling it again replaces the GPU objects rather than leaking them. The
// scene and screen layer programs are required; the two rectangle programs are optional, and
// without them the renderer is still ready.
bool Renderer::Initialize() {
    Shutdown();
    // With no current context glGetString returns null, which makes it a test that needs no GL
    // object.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        Log::Error("Renderer: there is no current GL context; nothing is drawn.");
        return false;
    }
    // Set before anything is built, so that the Shutdown on the failure path below frees the
    // programs that did build.
    _hasGpuObjects = true;
    if (!_scene->Initialize() || !_ui->Initialize()) {
        Log::Error("Renderer: the shaders do not build; nothing is drawn.");
        Shutdown();
        return false;
    }
    _stretch = std::make_unique<ShaderProgram>();
    _mask = std::make_unique<ShaderProgram>();
    // The two programs stand or fall together: if either fails, both pointers are reset, and
    // PrepareScaledScene and MaskDepth take the null pointer as the sign to do without.
    if (_stretch->Build("scene stretch", RectVertex, StretchFragment) &&
        _mask->Build("depth mask", RectVertex, MaskFragment)) {
        _stretchViewport = _stretch->Uniform("uViewport");
        _stretchTexture = _stretch->Uniform("uScene");
        _maskViewport = _mask->Uniform("uViewport");
        glGenVertexArrays(1, &_rectArray);
        glGenBuffers(1, &_rectBuffer);
        glBindVertexArray(_rectArray);
        // The buffer must be bound when the attribute is described, since the vertex array
        // remembers it from that call. DrawRects can then refill the buffer without describing it
        // again.
        glBindBuffer(GL_ARRAY_BUFFER, _rectBuffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vector2), nullptr);
        glBindVertexArray(0);
    } else {
        // Said why already: the 3D layer is drawn at full size and shades every pixel.
        _stretch.reset();
        _mask.reset();
    }
    const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info(std::string("Renderer: ") + version + " on " + (device ? device : "an unknown device"));
    ReportGlError("while starting");
    _ready = true;
    return true;
}

// May be called at any time and more than once: the flag is cleared at the end, so a second call
// touches no GL. The scene and screen layer helpers are kept and only emptied, ready for another
// Initialize.
void Renderer::Shutdown() {
    // Only a renderer that made GPU objects touches the GL: there may be no context at all.
    if (_hasGpuObjects) {
        _scene->Destroy();
        _ui->Destroy();
        _sceneBuffer.reset();
        _cameraImages.clear();
        _stretch.reset();
        _mask.reset();
        if (_rectArray) glDeleteVertexArrays(1, &_rectArray);
        if (_rectBuffer) glDeleteBuffers(1, &_rectBuffer);
        // Zeroed so that a later Shutdown does not delete names GL may have handed out again.
        _rectArray = _rectBuffer = 0;
        _textures->Clear();
        _meshes->Clear();
    }
    _hasGpuObjects = false;
    _ready = false;
}

Letterbox Renderer::LetterboxFor(int width, int height) const {
    return Letterbox(_settings.referenceResolution, width, height, _settings.minAspect, _settings.maxAspect);
}

// The statistics are reset before the early return, so a frame that draws nothing reports zeros
// rather than the previous frame's counts.
void Renderer::Render(const RenderTarget& target) {
    _stats = {};
    if (!_ready || target.IsEmpty()) return;
    Letterbox letterbox = LetterboxFor(target.width, target.height);

    Runtime* runtime = Runtime::Current();
    // A copy, so the scene's lighting lasts for this frame only and the next scene starts from the
    // renderer's own settings again. The bar colour and the scene scale are still read from
    // _settings.
    RenderSettings settings = _settings;
    if (runtime) {
        if (const SceneLighting* lighting = SceneLighting::Of(runtime->ActiveScene()))
            lighting->ApplyTo(settings);
    }
    // The camera images come before the screen layer is built, so a texture handle set here is
    // already this frame's when the layout runs.
    const Scene* scene = runtime ? &runtime->ActiveScene() : nullptr;
    if (scene && _settings.drawScene) DrawCameraImages(*scene, settings);

    // DrawCameraImages leaves its last buffer bound with that buffer's viewport, so the target is
    // bound again here.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glDisable(GL_SCISSOR_TEST);
    // Bars show when the letterbox leaves any edge of the target free, as one of width 800 at x
    // 100 does in a target 1000 wide. When it fills the target this clear is skipped, since the 3D
    // layer covers everything.
    bool barsShow = letterbox.X() > 0 || letterbox.Y() > 0 || letterbox.Width() < target.width ||
                    letterbox.Height() < target.height;
    if (barsShow || letterbox.IsEmpty()) {
        glViewport(0, 0, target.width, target.height);
        ClearTo(_settings.barColor);
    }
    // Nothing fits, so the bar colour is the whole picture. Leaving here also keeps the aspect
    // below from dividing by a height of zero.
    if (letterbox.IsEmpty()) return;
    // The cameras' screen is the one the pointer is given in: the reference grown to this shape.
    Vector2 screen = glm::round(letterbox.ReferenceSize());
    // The size is already rounded, so the casts lose nothing, and the camera is told only when the
    // size differs.
    if (Camera::ScreenSize() != screen)
        Camera::SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    glViewport(letterbox.X(), letterbox.Y(), letterbox.Width(), letterbox.Height());
    // The scissor keeps the background clear off the bars, which the viewport alone would not do.
    glEnable(GL_SCISSOR_TEST);
    glScissor(letterbox.X(), letterbox.Y(), letterbox.Width(), letterbox.Height());

    // The screen layer is laid out first and drawn last: its opaque rectangles say where the 3D
    // layer cannot show.
    static const std::vector<Rect> NoCovers;
    // The list is static so that the reference below has an empty list to bind to when the screen
    // layer is not drawn.
    bool drawUi = scene && _settings.drawUi;
    if (drawUi) _ui->Build(*scene, letterbox, *_textures, _stats);
    const std::vector<Rect>& covers = drawUi ? _ui->Covers() : NoCovers;

    Camera* camera = nullptr;
    if (scene && _settings.drawScene) {
        camera = Camera::Main();
        if (camera) {
            // Finding a camera arms the warning again, so losing it later is logged once more, but
            // a scene without one does not log every frame.
            _warnedNoCamera = false;
        } else if (!_warnedNoCamera) {
            _warnedNoCamera = true;
            Log::Warning("Renderer: the scene has no enabled camera; only the screen layer is drawn.");
        }
    }
    float aspect = static_cast<float>(letterbox.Width()) / static_cast<float>(letterbox.Height());
    // The scaled way needs no clear of the target, as the stretch and the covers fill the
    // letterbox between them. The direct way clears it first, also when there is no camera.
    if (camera && PrepareScaledScene(letterbox)) {
        DrawSceneScaled(*scene, *camera, aspect, letterbox, target, settings, covers);
    } else {
        ClearTo(settings.background);
        if (camera) {
            // The mask has to follow the clear, which would wipe it, and precede the scene, which
            // is tested against it. The covers are already in letterbox pixels, hence a scale of 1
            // and no margin.
            MaskDepth(PixelRects::Inner(covers, Vector2(1.0f), 0.0f), letterbox.Width(), letterbox.Height());
            _scene->Draw(*scene, *camera, aspect, settings, *_meshes, *_textures, _stats);
        }
    }
    // Relies on the target being bound with the letterbox as viewport and scissor; DrawSceneScaled
    // puts these back before it returns.
    if (drawUi) _ui->Flush(letterbox, _stats);
    glDisable(GL_SCISSOR_TEST);
    _textures->EndFrame();
    _meshes->EndFrame();

    if (_frameErrorChecks) ReportGlError("during a frame");
}

// The error is fetched even when one has been logged, which takes it off GL's list. The flag is
// not reset by Initialize or Shutdown, so one message is logged in the renderer's life.
// GL_INVALID_ENUM, for example, is printed as 0x0500.
void Renderer::ReportGlError(const char* what) {
    if (GLenum error = glGetError(); error != GL_NO_ERROR && !_warnedGlError) {
        _warnedGlError = true;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", error);
        Log::Error(std::string("Renderer: GL error ") + code + " " + what + " (reported once).");
    }
}

// Keeps one framebuffer per image from frame to frame. An image that is disabled or has lost its
// camera gets texture 0 but keeps its buffer, so showing it again needs no new one. Its draws
// count in the same statistics as the main view's.
void Renderer::DrawCameraImages(const Scene& scene, const RenderSettings& settings) {
    // Entries whose image is gone are dropped here, and their framebuffers with them, which is why
    // this runs with the GL context current.
    std::erase_if(_cameraImages, [](const CameraImageBuffer& entry) { return !entry.image; });
    for (CameraImage* image : scene.FindAll<CameraImage>()) {
        Camera* camera = image->camera.Get();
        if (!image->IsActiveAndEnabled() || !camera || !camera->IsActiveAndEnabled()) {
            image->SetRenderedTexture(0);
            continue;
        }
        // Keeps authored sizes usable: 0 becomes 1, and 5000 becomes 2048.
        int width = std::clamp(image->width, 1, 2048), height = std::clamp(image->height, 1, 2048);
        auto found = std::find_if(_cameraImages.begin(), _cameraImages.end(),
                                  [image](const CameraImageBuffer& entry) { return entry.image.Get() == image; });
        if (found == _cameraImages.end()) {
            _cameraImages.push_back({image, std::make_unique<Framebuffer>()});
            // Adding may move the vector's storage, so the iterator is taken again from the end.
            found = std::prev(_cameraImages.end());
        }
        Framebuffer& buffer = *found->buffer;
        // The buffer is made again only when it is not valid or its size changed. After a failure
        // the image shows nothing this frame, and creation is tried again on the next one.
        if ((!buffer.IsValid() || buffer.Width() != width || buffer.Height() != height) &&
            !buffer.Create(width, height, true)) {
            image->SetRenderedTexture(0);
            continue;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, buffer.Target().framebuffer);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
        ClearTo(settings.background);
        // The aspect is the picture's own, not the letterbox's. No depth mask is laid down, since
        // the covers describe the main view only.
        _scene->Draw(scene, *camera, static_cast<float>(width) / static_cast<float>(height), settings, *_meshes,
                     *_textures, _stats);
        image->SetRenderedTexture(buffer.ColorTexture());
        // A non-empty path asks for the picture to be written. FinishCapture is told the outcome
        // either way, after the warning has used the path.
        if (!image->PendingCapture().empty()) {
            PixelBuffer pixels = buffer.ReadPixels();
            bool written = !pixels.IsEmpty() && pixels.WritePng(image->PendingCapture());
            if (!written) Log::Warning("Renderer: could not write the picture " + image->PendingCapture());
            image->FinishCapture(written);
        }
    }
}

// Sizes the small buffer for this letterbox, keeping the one there is while the size matches. At a
// scale of 0.5 a letterbox 1281 wide gives 640.5, which rounds to 641.
bool Renderer::PrepareScaledScene(const Letterbox& letterbox) {
    float scale = _settings.sceneScale;
    if (!(scale < 1.0f) || !_stretch) return false; // 1, above or not a number: full resolution
    // Smaller scales, zero and negative ones included, are raised to a quarter.
    scale = std::max(scale, 0.25f);
    int width = std::max(1, static_cast<int>(std::lround(letterbox.Width() * scale)));
    int height = std::max(1, static_cast<int>(std::lround(letterbox.Height() * scale)));
    if (!_sceneBuffer) _sceneBuffer = std::make_unique<Framebuffer>();
    if (_sceneBuffer->Width() == width && _sceneBuffer->Height() == height) return true;
    if (_sceneBuffer->Create(width, height, true)) return true;
    // This changes the stored setting, so creation is not tried again each frame; it stays at full
    // size until someone sets the scale again.
    _settings.sceneScale = 1.0f; // said why already; draw at full size from now on
    _sceneBuffer.reset();
    return false;
}

// Two passes: the scene into the small buffer, then its texture over the visible part of the
// letterbox. PrepareScaledScene must have returned true this frame, as the buffer and the stretch
// program are used unchecked.
void Renderer::DrawSceneScaled(const Scene& scene, const Camera& camera, float aspect,
                               const Letterbox& letterbox, const RenderTarget& target,
                               const RenderSettings& settings, const std::vector<Rect>& covers) {
    int width = _sceneBuffer->Width(), height = _sceneBuffer->Height();
    // Taken from the buffer's real size rather than the setting, because that size was rounded:
    // 641 of 1281 is about 0.5004, not 0.5. The two axes may differ slightly for the same reason.
    Vector2 scale(static_cast<float>(width) / static_cast<float>(letterbox.Width()),
                  static_cast<float>(height) / static_cast<float>(letterbox.Height()));
    glBindFramebuffer(GL_FRAMEBUFFER, _sceneBuffer->Target().framebuffer);
    // The scissor is still the letterbox in the target's pixels and would cut the smaller buffer
    // in the wrong place.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    ClearTo(settings.background);
    MaskDepth(PixelRects::Inner(covers, scale, ScaledMaskMargin), width, height);
    // Uses the letterbox's aspect, not the rounded buffer's, so the picture has the right
    // proportions once stretched.
    _scene->Draw(scene, camera, aspect, settings, *_meshes, *_textures, _stats);

    // Stretched by filtered rectangles over what the covers leave of the letterbox: a draw runs on
    // the rasteriser's threads, where a framebuffer blit may not, and every pixel of the letterbox
    // is then written once (by the stretch or by a cover), so it needs no clear.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(letterbox.X(), letterbox.Y(), letterbox.Width(), letterbox.Height());
    glEnable(GL_SCISSOR_TEST);
    glScissor(letterbox.X(), letterbox.Y(), letterbox.Width(), letterbox.Height());
    // The rectangles are relative to the viewport, so the screen starts at 0 even where the
    // letterbox is offset by bars.
    Rect screen(Vector2(0.0f),
                Vector2(static_cast<float>(letterbox.Width()), static_cast<float>(letterbox.Height())));
    std::vector<Rect> shown = PixelRects::Subtract(screen, PixelRects::Inner(covers, Vector2(1.0f), 0.0f));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _sceneBuffer->ColorTexture());
    DrawRects(shown, letterbox.Width(), letterbox.Height(), true);
    // Unbound so that the buffer's texture is not still attached to the unit when the buffer is
    // next drawn into.
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Without the mask program nothing is marked, and the picture is the same: the scene merely shades
// pixels the screen layer then covers.
void Renderer::MaskDepth(const std::vector<Rect>& rects, int viewportWidth, int viewportHeight) {
    if (rects.empty() || !_mask) return;
    // GL writes depth only while the depth test is enabled, so the test is on but set to pass
    // everywhere. The rectangles leave the nearest depth, 0, and the scene's less-or-equal test
    // then rejects what lies behind.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DrawRects(rects, viewportWidth, viewportHeight, false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_DEPTH_TEST);
}

// Uploads the rectangles as triangles and draws them with the chosen program. The stretch turns
// the depth test off itself; for the mask, MaskDepth has set the depth and colour state beforehand
// and undoes it afterwards.
void Renderer::DrawRects(const std::vector<Rect>& rects, int viewportWidth, int viewportHeight,
                         bool stretch) {
    if (rects.empty()) return;
    _rectVertices.clear();
    PixelRects::AppendTriangles(_rectVertices, rects);
    if (stretch) {
        glDisable(GL_DEPTH_TEST);
        _stretch->Use();
        glUniform2f(_stretchViewport, static_cast<float>(viewportWidth), static_cast<float>(viewportHeight));
        glUniform1i(_stretchTexture, 0);
    } else {
        _mask->Use();
        glUniform2f(_maskViewport, static_cast<float>(viewportWidth), static_cast<float>(viewportHeight));
    }
    // Blending is off so the stretched colour replaces what the target held, which was not
    // cleared. Culling is off so the triangles' winding does not matter.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_rectArray);
    glBindBuffer(GL_ARRAY_BUFFER, _rectBuffer);
    // The buffer is given new storage at each call, so the number of rectangles may change freely
    // between draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_rectVertices.size() * sizeof(Vector2)),
                 _rectVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_rectVertices.size()));
    glBindVertexArray(0);
}

// Blocks the calling thread, and does nothing before a successful Initialize, when there may be no
// context.
void Renderer::Finish() const {
    if (_ready) glFinish();
}

} // namespace Engine
