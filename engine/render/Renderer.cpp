#include "engine/render/Renderer.h"

#include "engine/render/Framebuffer.h"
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

// One triangle over the viewport, sampling the scene drawn at a reduced scale.
const char* StretchVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* StretchFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

void ClearTo(const Color& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

} // namespace

Renderer::Renderer()
    : _textures(std::make_unique<TextureCache>()), _meshes(std::make_unique<GpuMeshCache>()),
      _scene(std::make_unique<SceneRenderer>()), _ui(std::make_unique<UiRenderer>()) {}

Renderer::~Renderer() {
    Shutdown();
}

bool Renderer::Initialize() {
    Shutdown();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        Log::Error("Renderer: there is no current GL context; nothing is drawn.");
        return false;
    }
    _hasGpuObjects = true;
    if (!_scene->Initialize() || !_ui->Initialize()) {
        Log::Error("Renderer: the shaders do not build; nothing is drawn.");
        Shutdown();
        return false;
    }
    const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info(std::string("Renderer: ") + version + " on " + (device ? device : "an unknown device"));
    _ready = true;
    return true;
}

void Renderer::Shutdown() {
    // Only a renderer that made GPU objects touches the GL: there may be no context at all.
    if (_hasGpuObjects) {
        _scene->Destroy();
        _ui->Destroy();
        _sceneBuffer.reset();
        _stretch.reset();
        if (_stretchArray) glDeleteVertexArrays(1, &_stretchArray);
        _stretchArray = 0;
        _textures->Clear();
        _meshes->Clear();
    }
    _hasGpuObjects = false;
    _ready = false;
}

Letterbox Renderer::LetterboxFor(int width, int height) const {
    return Letterbox(_settings.referenceResolution, width, height);
}

void Renderer::Render(const RenderTarget& target) {
    _stats = {};
    if (!_ready || target.IsEmpty()) return;
    Letterbox letterbox = LetterboxFor(target.width, target.height);

    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, target.width, target.height);
    ClearTo(_settings.barColor);
    if (letterbox.IsEmpty()) return;
    glViewport(letterbox.X(), letterbox.Y(), letterbox.Width(), letterbox.Height());
    glEnable(GL_SCISSOR_TEST);
    glScissor(letterbox.X(), letterbox.Y(), letterbox.Width(), letterbox.Height());

    Runtime* runtime = Runtime::Current();
    RenderSettings settings = _settings;
    if (runtime) {
        if (const auto* lighting = runtime->ActiveScene().FindFirst<SceneLighting>();
            lighting && lighting->IsEnabled())
            lighting->ApplyTo(settings);
    }
    ClearTo(settings.background);

    if (runtime) {
        const Scene& scene = runtime->ActiveScene();
        if (_settings.drawScene) {
            if (Camera* camera = Camera::Main()) {
                float aspect = static_cast<float>(letterbox.Width()) / static_cast<float>(letterbox.Height());
                if (!DrawSceneScaled(scene, *camera, aspect, letterbox, target, settings))
                    _scene->Draw(scene, *camera, aspect, settings, *_meshes, *_textures, _stats);
                _warnedNoCamera = false;
            } else if (!_warnedNoCamera) {
                _warnedNoCamera = true;
                Log::Warning("Renderer: the scene has no enabled camera; only the screen layer is drawn.");
            }
        }
        if (_settings.drawUi) _ui->Draw(scene, letterbox, *_textures, _stats);
    }
    glDisable(GL_SCISSOR_TEST);
    _textures->EndFrame();
    _meshes->EndFrame();

    if (GLenum error = glGetError(); error != GL_NO_ERROR && !_warnedGlError) {
        _warnedGlError = true;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", error);
        Log::Error(std::string("Renderer: GL error ") + code + " during a frame (reported once).");
    }
}

bool Renderer::DrawSceneScaled(const Scene& scene, const Camera& camera, float aspect,
                               const Letterbox& letterbox, const RenderTarget& target,
                               const RenderSettings& settings) {
    float scale = _settings.sceneScale;
    if (!(scale < 1.0f)) return false; // 1, above or not a number: full resolution
    scale = std::max(scale, 0.25f);
    int width = std::max(1, static_cast<int>(std::lround(letterbox.Width() * scale)));
    int height = std::max(1, static_cast<int>(std::lround(letterbox.Height() * scale)));
    if (!_sceneBuffer) _sceneBuffer = std::make_unique<Framebuffer>();
    if (_sceneBuffer->Width() != width || _sceneBuffer->Height() != height) {
        if (!_sceneBuffer->Create(width, height, true)) {
            _settings.sceneScale = 1.0f; // said why already; draw at full size from now on
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            return false;
        }
    }
    if (!_stretch) {
        _stretch = std::make_unique<ShaderProgram>();
        if (!_stretch->Build("scene stretch", StretchVertex, StretchFragment)) {
            _settings.sceneScale = 1.0f; // said why already; draw at full size from now on
            _stretch.reset();
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            return false;
        }
        _stretchTexture = _stretch->Uniform("uScene");
        glGenVertexArrays(1, &_stretchArray);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _sceneBuffer->Target().framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    ClearTo(settings.background);
    _scene->Draw(scene, camera, aspect, settings, *_meshes, *_textures, _stats);

    // Stretched over the letterbox by one filtered triangle: a draw runs on the rasteriser's
    // threads, where a framebuffer blit may not.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(letterbox.X(), letterbox.Y(), letterbox.Width(), letterbox.Height());
    glEnable(GL_SCISSOR_TEST);
    glScissor(letterbox.X(), letterbox.Y(), letterbox.Width(), letterbox.Height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    _stretch->Use();
    glUniform1i(_stretchTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _sceneBuffer->ColorTexture());
    glBindVertexArray(_stretchArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void Renderer::Finish() const {
    if (_ready) glFinish();
}

} // namespace Engine
