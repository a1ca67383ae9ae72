#pragma once
// The game in a browser page (WebAssembly): a WebGL 2 context on the page's canvas, drawn by the
// same OpenGL ES 3.0 renderer as the other platforms; the canvas fills the visible viewport and
// the picture letterboxes on it; the drawing buffer follows the canvas size times the device
// pixel ratio (refitted when the page reports a new size, not polled), capped so a phone never
// draws more than the reference picture needs. Input comes
// from the page's pointer events: the mouse is pointer 0, each finger gets the lowest free pointer
// id from 1 up, a cancelled pointer (a call or a system gesture took the touch) is a release. The
// page being hidden or shown is fed to Social::SetGameShown. Frames run on requestAnimationFrame;
// the step is the time since the last frame, capped, so a tab coming back from the background
// does not play the time away as one huge frame.
//
// The page's script (app/web/index.html) calls the exported functions below; everything runs on
// the browser's main thread.
#include "engine/math/Vector.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Engine {

class Runtime;

class BrowserPlatform {
public:
    /// Called after each frame is drawn, with that frame's step in seconds.
    using FrameCallback = std::function<void(double deltaSeconds)>;

    static constexpr double MaxFrameSeconds = 0.25;
    /// The most drawing-buffer pixels per CSS pixel, whatever the screen's density.
    static constexpr double MaxPixelRatio = 2.0;

    BrowserPlatform() = default;
    ~BrowserPlatform();
    BrowserPlatform(const BrowserPlatform&) = delete;
    BrowserPlatform& operator=(const BrowserPlatform&) = delete;

    /// Makes the WebGL 2 context on the canvas (a CSS selector) and starts the renderer; false,
    /// after logging why, when the browser has no WebGL 2.
    bool Start(const std::string& canvasSelector = "#canvas");
    bool IsDrawing() const { return _context != 0 && _renderer.IsReady(); }

    /// Runs frames of the runtime from now on, one per animation frame; returns at once (the
    /// browser calls back). The runtime and this platform must outlive the page.
    void Run(Runtime& runtime, FrameCallback onFrame = {});

    /// One pointer event from the page, in CSS pixels from the canvas's top-left corner.
    enum class PointerAction { Down, Move, Up, Cancel };
    void HandlePointer(PointerAction action, int browserPointerId, bool isMouse, Vector2 cssPoint);
    void HandleVisibility(bool shown);
    /// The canvas may have changed size: it is refitted before the next frame.
    void MarkResized() { _fitPending = true; }
    /// Whether every frame asks WebGL for errors: a wait for the GPU process, so only debug builds
    /// (and pages opened with ?debug=gl) do; errors at creation are always reported.
    void SetGlErrorChecks(bool on);

    /// Where a reference point lies on the page, in CSS pixels from the canvas's top-left corner.
    Vector2 ReferenceToCss(Vector2 reference) const;
    Vector2 CssToReference(Vector2 css) const;
    Letterbox GetLetterbox() const { return _renderer.LetterboxFor(_drawWidth, _drawHeight); }
    int DrawableWidth() const { return _drawWidth; }
    int DrawableHeight() const { return _drawHeight; }
    Renderer& GetRenderer() { return _renderer; }
    /// Milliseconds the last frames spent in the runtime's step and in issuing the drawing, as
    /// running means (the browser may finish the drawing later, off this thread).
    double StepMilliseconds() const { return _stepMs; }
    double DrawMilliseconds() const { return _drawMs; }

    /// The one platform the page's callbacks reach; null before Start.
    static BrowserPlatform* Current() { return _current; }

private:
    bool Frame(double timeMs);
    void FitCanvas();
    void RestoreContext();
    int PointerFor(int browserPointerId, bool allocate);

    static BrowserPlatform* _current;

    std::string _canvas;
    intptr_t _context = 0; // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    Renderer _renderer;
    Runtime* _runtime = nullptr;
    FrameCallback _onFrame;
    double _lastFrameMs = -1.0;
    bool _contextLost = false;
    bool _fitPending = true;
#ifdef NDEBUG
    bool _glErrorChecks = false;
#else
    bool _glErrorChecks = true;
#endif
    double _cssWidth = 0.0;
    double _cssHeight = 0.0;
    double _stepMs = 0.0;
    double _drawMs = 0.0;
    int _drawWidth = 0;
    int _drawHeight = 0;
    bool _mouseDown = false;
    std::map<int, int> _pointers; // a finger's browser pointer id to our pointer id
};

} // namespace Engine
