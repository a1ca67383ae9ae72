#include "engine/render/Renderer.h"

#include "engine/render/SceneLighting.h"

#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/UiRenderer.h"
#include "engine/services/Log.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <string>

namespace Engine {

namespace {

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

void Renderer::Finish() const {
    if (_ready) glFinish();
}

} // namespace Engine
