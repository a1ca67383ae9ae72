#pragma once
// Draws frames of the running scene: the 3D scene through Camera::Main() into the letterboxed
// reference screen, then the screen layer over it. It is driven explicitly: the platform calls
// Render after each Runtime::Step, so the picture shows the frame's final state (after every view
// hook and the end of frame). Everything here needs the GL context it was initialised in to be
// current, including Shutdown; without a successful Initialize, Render draws nothing.
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"

#include <memory>

namespace Engine {

class Camera;
class Framebuffer;
class Scene;
class ShaderProgram;
class GpuMeshCache;
class SceneRenderer;
class TextureCache;
class UiRenderer;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Compiles the shaders in the current context; false, after logging, when GL fails.
    bool Initialize();
    bool IsReady() const { return _ready; }
    /// Frees every GPU object; the renderer can be initialised again afterwards.
    void Shutdown();

    /// One frame of Runtime::Current()'s scene into the target (the whole target is drawn: bars,
    /// background, scene, screen layer). Without a runtime only the background is drawn.
    void Render(const RenderTarget& target);
    /// Waits until the GPU has finished what was asked of it (for timing and reading back).
    void Finish() const;

    RenderSettings& Settings() { return _settings; }
    const RenderSettings& Settings() const { return _settings; }
    const RenderStats& Stats() const { return _stats; }
    /// Where the reference screen lies on a target of this size.
    Letterbox LetterboxFor(int width, int height) const;

    const TextureCache& Textures() const { return *_textures; }
    const GpuMeshCache& Meshes() const { return *_meshes; }

private:
    /// The 3D layer through _sceneBuffer when the settings scale it down; false when they do not
    /// (or it cannot), and the caller draws it directly.
    bool DrawSceneScaled(const Scene& scene, const Camera& camera, float aspect, const Letterbox& letterbox,
                         const RenderTarget& target, const RenderSettings& settings);

    RenderSettings _settings;
    RenderStats _stats;
    std::unique_ptr<TextureCache> _textures;
    std::unique_ptr<GpuMeshCache> _meshes;
    std::unique_ptr<SceneRenderer> _scene;
    std::unique_ptr<UiRenderer> _ui;
    std::unique_ptr<Framebuffer> _sceneBuffer; // the 3D layer at a reduced scale
    std::unique_ptr<ShaderProgram> _stretch;   // draws it over the letterbox
    int _stretchTexture = -1;
    unsigned _stretchArray = 0;
    bool _ready = false;
    bool _hasGpuObjects = false;
    bool _warnedNoCamera = false;
    bool _warnedGlError = false;
};

} // namespace Engine
