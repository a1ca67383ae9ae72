#pragma once
// The game in a desktop window through SDL2: a portrait window (unless told otherwise, the largest
// 9:16 that fits 90 % of the display's usable height), the game's sound through SDL2's audio,
// an OpenGL ES 3.0 context, frames paced to the display (vsync, or sleeping to its refresh rate
// when the driver does not wait), the letterboxed picture, and input: the mouse is pointer 0,
// touches are pointers 1 and up, all converted to reference pixels through the letterbox. Hiding
// and showing the window is fed to Social::SetGameShown. Closing the window or pressing Escape
// ends Run: Escape is the way out where no window manager draws a close button (a bare X server,
// a kiosk), and a desktop player expects it anyway.
//
// With SDL_VIDEODRIVER=offscreen the same code runs with no display at all. When no window can be
// made Start logs why and returns false; when the window has no GL context it still runs, undrawn.
#include "engine/audio/SdlAudioBackend.h"
#include "engine/platform/PointerReport.h"
#include "engine/render/Letterbox.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace Engine {

class Runtime;

struct DesktopOptions {
    std::string title = "Velmora";
    /// The window's size; 0 fits it to the display.
    int width = 0;
    int height = 0;
    /// Plays the game's sounds through the default audio device, when there is one.
    bool sound = true;
    bool resizable = true;
    bool vsync = true;
    /// Frames a second to pace to when the display does not say; 0 does not pace at all.
    int fallbackRefreshRate = 60;
};

class DesktopPlatform {
public:
    /// Called after each frame is drawn with that frame's length in seconds; false ends Run.
    using FrameCallback = std::function<bool(double deltaSeconds)>;
    /// Runs one frame in place of the runtime's own step of the real time (a replay feeds its
    /// recorded frames); false ends Run.
    using FrameStepper = std::function<bool(Runtime& runtime, double realDelta)>;

    DesktopPlatform() = default;
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    bool Start(const DesktopOptions& options = {});
    void Shutdown();
    bool IsOpen() const { return _window != nullptr; }
    bool IsDrawing() const { return _context != nullptr && _renderer.IsReady(); }

    /// Frames until the window closes, RequestQuit, or the callback says stop: events, one runtime
    /// step of the real time elapsed (at most MaxFrameSeconds), the picture, the callback, pacing.
    /// Returns the number of frames run.
    int Run(Runtime& runtime, const FrameCallback& onFrame = {}, const FrameStepper& step = {});
    static constexpr double MaxFrameSeconds = 0.25;

    /// Handles every waiting event; false once the window was asked to close.
    bool PumpEvents();
    /// One window event: pointers, visibility, quitting. Run feeds it; tests may too.
    void HandleEvent(const SDL_Event& event);
    void RequestQuit() { _quit = true; }
    /// Told of every pointer event handed on, so a played session can be recorded.
    void SetPointerListener(std::function<void(const PointerReport&)> listener) {
        _pointerListener = std::move(listener);
    }
    bool QuitRequested() const { return _quit; }
    /// Off, the window hands no pointer, visibility or size change to the game (a replay being
    /// watched has its own); closing and Escape still end Run.
    void SetInputEnabled(bool enabled) { _inputEnabled = enabled; }

    /// Draws the running scene and presents it.
    void RenderFrame();
    /// The two halves of RenderFrame, for reading a frame back in between.
    void Draw();
    void Present();
    /// The picture drawn and not yet presented, row 0 at the bottom; empty when not drawing.
    PixelBuffer ReadPixels() const;

    /// The drawable size in pixels, and where the picture lies on it.
    int DrawableWidth() const;
    int DrawableHeight() const;
    Letterbox GetLetterbox() const;
    /// A window point (as SDL reports the mouse: window units, origin top-left) in reference pixels.
    Vector2 WindowToReference(Vector2 window) const;
    Renderer& GetRenderer() { return _renderer; }

    /// The window size for a display's usable area: the largest 9:16 within share of its height
    /// (and of its width); 540 x 960 for a display too small to say.
    static Vector2 FitWindow(Vector2 usable, float share);

private:
    void Pace(uint64_t frameStart);
    static void FitToDisplay(int& width, int& height);
    int FingerPointer(int64_t finger, bool allocate);
    void Report(PointerReport::Action action, int pointer, Vector2 point);

    SDL_Window* _window = nullptr;
    void* _context = nullptr; // SDL_GLContext
    Renderer _renderer;
    std::unique_ptr<SdlAudioBackend> _audio;
    DesktopOptions _options;
    bool _ownsVideo = false;
    bool _quit = false;
    bool _mouseDown = false;
    bool _inputEnabled = true;
    double _refreshRate = 0.0;
    std::map<int64_t, int> _fingers; // SDL finger id to pointer id
    std::function<void(const PointerReport&)> _pointerListener;
};

} // namespace Engine
