#pragma once
// Draws frames of the running scene: the 3D scene through Camera::Main() into the letterboxed
// reference screen, then the screen layer over it. It is driven explicitly: the platform calls
// Render after each Runtime::Step, so the picture shows the frame's final state (after every view
// hook and the end of frame). Everything here needs the GL context it was initialised in to be
// current, including Shutdown; without a successful Initialize, Render draws nothing.
#include "engine/render/Letterbox.h"
#include "engine/core/Ref.h"
#include "engine/render/CameraImage.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"
#include "engine/ui/Rect.h"

#include <memory>
#include <vector>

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
    /// Whether each frame ends by asking GL for errors (on by default). Asking waits for the GPU
    /// on some platforms (a browser's GPU process), so a release build there turns it off; the
    /// renderer still asks once after Initialize.
    void SetFrameErrorChecks(bool on) { _frameErrorChecks = on; }

    RenderSettings& Settings() { return _settings; }
    const RenderSettings& Settings() const { return _settings; }
    const RenderStats& Stats() const { return _stats; }
    /// Where the reference screen lies on a target of this size.
    Letterbox LetterboxFor(int width, int height) const;

    const TextureCache& Textures() const { return *_textures; }
    const GpuMeshCache& Meshes() const { return *_meshes; }

private:
    /// Makes _sceneBuffer and the programs for a scaled 3D layer; false when the settings do not
    /// scale it (or it cannot be, and it is drawn at full size from now on).
    bool PrepareScaledScene(const Letterbox& letterbox);
    /// The 3D layer into _sceneBuffer, then stretched over the part of the letterbox that the
    /// screen layer's opaque rectangles (covers) leave, which it need not clear either.
    void DrawSceneScaled(const Scene& scene, const Camera& camera, float aspect, const Letterbox& letterbox,
                         const RenderTarget& target, const RenderSettings& settings,
                         const std::vector<Rect>& covers);
    /// The scene through each shown CameraImage's camera into that image's own texture.
    void DrawCameraImages(const Scene& scene, const RenderSettings& settings);
    /// Marks rectangles of the current viewport (its pixels, y up) nearest in the depth buffer, so
    /// the 3D layer shades nothing there; the colour stays as it is.
    void MaskDepth(const std::vector<Rect>& rects, int viewportWidth, int viewportHeight);
    /// Triangles of viewport pixel rectangles through one of the rectangle programs.
    void DrawRects(const std::vector<Rect>& rects, int viewportWidth, int viewportHeight, bool stretch);
    /// Logs a pending GL error once (what: where it was found).
    void ReportGlError(const char* what);

    RenderSettings _settings;
    RenderStats _stats;
    std::unique_ptr<TextureCache> _textures;
    std::unique_ptr<GpuMeshCache> _meshes;
    std::unique_ptr<SceneRenderer> _scene;
    std::unique_ptr<UiRenderer> _ui;
    std::unique_ptr<Framebuffer> _sceneBuffer; // the 3D layer at a reduced scale
    struct CameraImageBuffer {
        Ref<CameraImage> image;
        std::unique_ptr<Framebuffer> buffer;
    };
    std::vector<CameraImageBuffer> _cameraImages; // one per CameraImage drawn lately
    std::unique_ptr<ShaderProgram> _stretch;   // draws it over the letterbox
    std::unique_ptr<ShaderProgram> _mask;      // depth only, where the screen layer hides the scene
    int _stretchViewport = -1;
    int _stretchTexture = -1;
    int _maskViewport = -1;
    unsigned _rectArray = 0;
    unsigned _rectBuffer = 0;
    std::vector<Vector2> _rectVertices;
    bool _ready = false;
    bool _hasGpuObjects = false;
    bool _warnedNoCamera = false;
    bool _warnedGlError = false;
    bool _frameErrorChecks = true;
};

} // namespace Engine
