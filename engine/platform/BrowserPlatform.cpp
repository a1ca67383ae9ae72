#include "engine/platform/BrowserPlatform.h"

#include "engine/core/Runtime.h"
#include "engine/render/RenderTarget.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/services/Log.h"
#include "engine/services/Social.h"
#include "engine/ui/EventSystem.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// The page's script forwards its pointer and visibility events here (see app/web/index.html).
// JavaScript: clang-format would take it for C++.
// clang-format off
EM_JS(void, InstallPageInput, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    // The canvas's corner, read again only when the page's layout may have moved it (a layout
    // read on every move of a finger would cost more than the move).
    let corner = null;
    const moved = () => { corner = null; };
    window.addEventListener('resize', moved);
    window.addEventListener('scroll', moved, true);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', moved);
    if (window.ResizeObserver) new ResizeObserver(moved).observe(canvas);
    const send = (action, event) => {
        if (!corner || action === 0) corner = canvas.getBoundingClientRect();
        Module._BrowserPlatformPointer(action, event.pointerId, event.pointerType === 'mouse' ? 1 : 0,
                                       event.clientX - corner.left, event.clientY - corner.top);
    };
    canvas.addEventListener('pointerdown', (event) => {
        if (event.pointerType === 'mouse' && event.button !== 0) return;
        // Moves and the release keep coming here even when the finger leaves the canvas.
        try { canvas.setPointerCapture(event.pointerId); } catch (e) {}
        send(0, event);
        event.preventDefault();
    });
    canvas.addEventListener('pointermove', (event) => { send(1, event); event.preventDefault(); });
    canvas.addEventListener('pointerup', (event) => { send(2, event); event.preventDefault(); });
    canvas.addEventListener('pointercancel', (event) => send(3, event));
    // No long-press menu, no selection, no gesture zoom over the game.
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    for (const name of ['touchstart', 'touchmove', 'touchend', 'gesturestart'])
        canvas.addEventListener(name, (event) => event.preventDefault(), {passive: false});
    document.addEventListener('visibilitychange',
                              () => Module._BrowserPlatformVisibility(document.hidden ? 0 : 1));
});

// The canvas's size changes with the window, the phone turning, the address bar or the keyboard
// showing (the visual viewport) and the page's own layout (the observer): each marks the canvas
// for a refit before the next frame, so no frame asks the page for its layout otherwise.
EM_JS(void, InstallPageResize, (const char* selector), {
    const canvas = document.querySelector(UTF8ToString(selector));
    const mark = () => Module._BrowserPlatformResized();
    window.addEventListener('resize', mark);
    window.addEventListener('orientationchange', mark);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', mark);
    if (canvas && window.ResizeObserver) new ResizeObserver(mark).observe(canvas);
    if (window.matchMedia) {
        // A new pixel ratio (the page zoomed, the window moved to another screen).
        const watchRatio = () => {
            const query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
            const changed = () => { query.removeEventListener('change', changed); mark(); watchRatio(); };
            query.addEventListener('change', changed);
        };
        watchRatio();
    }
});

// Both sides at once: one layout read, not two.
EM_JS(void, CanvasCssSize, (const char* selector, double* size), {
    const canvas = document.querySelector(UTF8ToString(selector));
    const rect = canvas ? canvas.getBoundingClientRect() : {width: 0, height: 0};
    HEAPF64[size >> 3] = rect.width;
    HEAPF64[(size >> 3) + 1] = rect.height;
});

EM_JS(int, PageIsHidden, (), { return document.hidden ? 1 : 0; });
// clang-format on

} // namespace

BrowserPlatform* BrowserPlatform::_current = nullptr;

BrowserPlatform::~BrowserPlatform() {
    emscripten_cancel_main_loop();
    if (_context) {
        emscripten_webgl_make_context_current(_context);
        _renderer.Shutdown();
        emscripten_webgl_destroy_context(_context);
    }
    if (_current == this) _current = nullptr;
}

bool BrowserPlatform::Start(const std::string& canvasSelector) {
    _canvas = canvasSelector;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    // The test reads frames back between animation frames.
    attributes.preserveDrawingBuffer = EM_TRUE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    _context = emscripten_webgl_create_context(_canvas.c_str(), &attributes);
    if (_context <= 0) {
        Log::Error("BrowserPlatform: this browser has no WebGL 2 (error " + std::to_string(_context) +
                   "); the game cannot be drawn.");
        _context = 0;
        return false;
    }
    emscripten_webgl_make_context_current(_context);
    _current = this;
    FitCanvas();
    InstallPageResize(_canvas.c_str());
    _renderer.SetFrameErrorChecks(_glErrorChecks);
    if (!_renderer.Initialize()) {
        Log::Error("BrowserPlatform: the renderer does not start on this WebGL 2 context.");
        return false;
    }
    InstallPageInput(_canvas.c_str());
    // Phones drop the context of a page in the background; the picture comes back with it.
    emscripten_set_webglcontextlost_callback(
        _canvas.c_str(), this, EM_TRUE, [](int, const void*, void* platform) -> EM_BOOL {
            static_cast<BrowserPlatform*>(platform)->_contextLost = true;
            Log::Warning("BrowserPlatform: the WebGL context was lost; drawing waits for it.");
            return EM_TRUE; // asks the browser to restore it
        });
    emscripten_set_webglcontextrestored_callback(
        _canvas.c_str(), this, EM_TRUE, [](int, const void*, void* platform) -> EM_BOOL {
            static_cast<BrowserPlatform*>(platform)->RestoreContext();
            return EM_TRUE;
        });
    Social::SetGameShown(PageIsHidden() == 0);
    return true;
}

void BrowserPlatform::RestoreContext() {
    _contextLost = false;
    emscripten_webgl_make_context_current(_context);
    // Every GPU object of the old context is gone; the renderer makes them again.
    _renderer.Shutdown();
    if (_renderer.Initialize())
        Log::Info("BrowserPlatform: the WebGL context is back.");
    else
        Log::Error("BrowserPlatform: the renderer does not start on the restored WebGL context.");
}

void BrowserPlatform::FitCanvas() {
    _fitPending = false;
    double size[2] = {0.0, 0.0};
    CanvasCssSize(_canvas.c_str(), size);
    double cssWidth = size[0];
    double cssHeight = size[1];
    double ratio = std::min(emscripten_get_device_pixel_ratio(), MaxPixelRatio);
    // Never more pixels than the letterboxed reference picture has: a big tablet in a tall
    // window would otherwise draw well past 1080 x 1920.
    Vector2 reference = _renderer
                            .LetterboxFor(std::max(1, static_cast<int>(std::lround(cssWidth))),
                                          std::max(1, static_cast<int>(std::lround(cssHeight))))
                            .ReferenceSize();
    if (cssWidth > 0.0 && cssHeight > 0.0) {
        double fit = std::min(cssWidth / reference.x, cssHeight / reference.y);
        if (fit * ratio > 1.0) ratio = 1.0 / fit;
    }
    int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    _cssWidth = cssWidth;
    _cssHeight = cssHeight;
    if (width == _drawWidth && height == _drawHeight) return;
    _drawWidth = width;
    _drawHeight = height;
    emscripten_set_canvas_element_size(_canvas.c_str(), width, height);
    InputRecorder::WindowSize(width, height);
}

void BrowserPlatform::Run(Runtime& runtime, FrameCallback onFrame) {
    _runtime = &runtime;
    _onFrame = std::move(onFrame);
    _lastFrameMs = -1.0;
    emscripten_request_animation_frame_loop(
        [](double timeMs, void* platform) -> EM_BOOL {
            return static_cast<BrowserPlatform*>(platform)->Frame(timeMs) ? EM_TRUE : EM_FALSE;
        },
        this);
}

bool BrowserPlatform::Frame(double timeMs) {
    if (!_runtime) return false;
    // The first frame has no previous one to measure from: one display period at 60 Hz.
    double delta = _lastFrameMs < 0.0 ? 1.0 / 60.0 : (timeMs - _lastFrameMs) / 1000.0;
    _lastFrameMs = timeMs;
    // Whole microseconds: a recorded run writes them short and replays them exactly.
    delta = std::round(std::clamp(delta, 0.0, MaxFrameSeconds) * 1e6) / 1e6;
    if (_fitPending) FitCanvas(); // the viewport turned, or the address bar moved
    double start = emscripten_get_now();
    _runtime->Step(delta);
    double stepped = emscripten_get_now();
    if (IsDrawing() && !_contextLost) {
        emscripten_webgl_make_context_current(_context);
        _renderer.Render(RenderTarget{0, _drawWidth, _drawHeight});
    }
    // Means over roughly the last 30 frames.
    constexpr double Weight = 1.0 / 30.0;
    _stepMs += (stepped - start - _stepMs) * Weight;
    _drawMs += (emscripten_get_now() - stepped - _drawMs) * Weight;
    if (_onFrame) _onFrame(delta);
    return true;
}

Vector2 BrowserPlatform::CssToReference(Vector2 css) const {
    if (_cssWidth <= 0.0 || _cssHeight <= 0.0) return Vector2(0.0f);
    Vector2 scale(static_cast<float>(_drawWidth / _cssWidth), static_cast<float>(_drawHeight / _cssHeight));
    return GetLetterbox().WindowToReference(css * scale);
}

Vector2 BrowserPlatform::ReferenceToCss(Vector2 reference) const {
    if (_drawWidth <= 0 || _drawHeight <= 0) return Vector2(0.0f);
    Vector2 scale(static_cast<float>(_cssWidth / _drawWidth), static_cast<float>(_cssHeight / _drawHeight));
    return GetLetterbox().ReferenceToWindow(reference) * scale;
}

int BrowserPlatform::PointerFor(int browserPointerId, bool allocate) {
    if (auto it = _pointers.find(browserPointerId); it != _pointers.end()) return it->second;
    if (!allocate) return -1;
    // The lowest id no finger holds, as on the desktop, so ids stay small and are reused.
    int id = 1;
    while (std::any_of(_pointers.begin(), _pointers.end(),
                       [id](const auto& entry) { return entry.second == id; }))
        ++id;
    _pointers[browserPointerId] = id;
    return id;
}

void BrowserPlatform::HandlePointer(PointerAction action, int browserPointerId, bool isMouse,
                                    Vector2 cssPoint) {
    EventSystem* events = EventSystem::Current();
    if (!events) return;
    Vector2 point = CssToReference(cssPoint);
    if (isMouse) {
        // Only drags matter to the screen: a hovering mouse is not reported.
        if (action == PointerAction::Down) {
            if (_mouseDown) events->PointerUp(0, point);
            _mouseDown = true;
            events->PointerDown(0, point);
        } else if (_mouseDown && action == PointerAction::Move) {
            events->PointerMove(0, point);
        } else if (_mouseDown) {
            _mouseDown = false;
            events->PointerUp(0, point);
        }
        return;
    }
    switch (action) {
    case PointerAction::Down:
        // A finger the page lost track of (no up arrived) is released before it is reused.
        if (int stale = PointerFor(browserPointerId, false); stale >= 0) events->PointerUp(stale, point);
        events->PointerDown(PointerFor(browserPointerId, true), point);
        break;
    case PointerAction::Move:
        if (int id = PointerFor(browserPointerId, false); id >= 0) events->PointerMove(id, point);
        break;
    case PointerAction::Up:
    case PointerAction::Cancel:
        if (int id = PointerFor(browserPointerId, false); id >= 0) events->PointerUp(id, point);
        _pointers.erase(browserPointerId);
        break;
    }
}

void BrowserPlatform::SetGlErrorChecks(bool on) {
    _glErrorChecks = on;
    _renderer.SetFrameErrorChecks(on);
}

void BrowserPlatform::HandleVisibility(bool shown) {
    Social::SetGameShown(shown);
    // The time away is not one frame: the next step is measured from the first frame back.
    if (shown) _lastFrameMs = -1.0;
}

} // namespace Engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void BrowserPlatformPointer(int action, int pointerId, int isMouse, double x, double y) {
    if (Engine::BrowserPlatform* platform = Engine::BrowserPlatform::Current())
        platform->HandlePointer(static_cast<Engine::BrowserPlatform::PointerAction>(std::clamp(action, 0, 3)),
                                pointerId, isMouse != 0,
                                Engine::Vector2(static_cast<float>(x), static_cast<float>(y)));
}

EMSCRIPTEN_KEEPALIVE void BrowserPlatformResized() {
    if (Engine::BrowserPlatform* platform = Engine::BrowserPlatform::Current()) platform->MarkResized();
}

EMSCRIPTEN_KEEPALIVE void BrowserPlatformVisibility(int shown) {
    if (Engine::BrowserPlatform* platform = Engine::BrowserPlatform::Current())
        platform->HandleVisibility(shown != 0);
}

} // extern "C"
