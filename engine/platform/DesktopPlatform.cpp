/*
 * Owns an SDL window, its OpenGL ES context, the renderer and the sound backend, and drives the
 * game with them frame by frame. Start builds these in that order and Shutdown takes them down in
 * reverse. Run loops: PumpEvents drains SDL's queue through HandleEvent, the runtime steps, Draw
 * and Present show the picture, and Pace sleeps off the rest of the display period. Pointer input
 * goes from HandleEvent through WindowToReference to Report, which feeds the current EventSystem
 * and then the listener. Events set the quit flag, and the loop stops on it.
 */
#include "engine/platform/DesktopPlatform.h"

#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudioBackend.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GlLibraries.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/services/Log.h"
#include "engine/services/Social.h"
#include "engine/ui/EventSystem.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// SDL applies these when it creates the window and its context, so they must be set after video is
// up and before SDL_CreateWindow. The colour, depth and stencil sizes are minimums; the driver may
// give more.
void SetGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace

DesktopPlatform::~DesktopPlatform() {
    Shutdown();
}

bool DesktopPlatform::Start(const DesktopOptions& options) {
    // Clearing any earlier run first lets Start be called again without leaking its window,
    // context or audio device.
    Shutdown();
    _options = options;
    _quit = false;
    // Touches are reported as touches only; the mouse events SDL would copy from them are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Video that was already running is used but not owned, so Shutdown leaves it up for whoever
    // started it.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("DesktopPlatform: no video (") + SDL_GetError() +
                       "); the game goes on without a window.");
            return false;
        }
        _ownsVideo = true;
    }
    SetGlAttributes();
    int width = options.width, height = options.height;
    // One missing dimension is enough to replace both: 800 x 0 drops the 800 and takes the whole
    // size from the display.
    if (width <= 0 || height <= 0) FitToDisplay(width, height);
    Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, width), std::max(1, height), flags);
    // Nothing can be shown without a window, so this is undone and reported as failure. A missing
    // context or renderer below is only logged: the window, its events and the sound still work,
    // and IsDrawing stays false.
    if (!_window) {
        Log::Error(std::string("DesktopPlatform: no window (") + SDL_GetError() +
                   "); the game goes on without one.");
        Shutdown();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        Log::Error(std::string("DesktopPlatform: no OpenGL ES 3.0 context (") + SDL_GetError() +
                   "); the window stays, undrawn.");
    } else {
        GlLibraries::PinLoaded();
        // The swap interval belongs to the current context, which SDL_GL_CreateContext has just
        // made this one.
        bool synced = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
        if (options.vsync && !synced)
            Log::Info("DesktopPlatform: no vsync here; frames are paced by sleeping.");
        if (!_renderer.Initialize())
            Log::Error("DesktopPlatform: the renderer does not start; the window stays, undrawn.");
    }
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(_window);
    // The checks run left to right: the mode is queried only for a valid display index and read
    // only once filled in. SDL reports a rate of 0 when it is unknown, which also leads to the
    // fallback.
    _refreshRate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : options.fallbackRefreshRate;
    // Later changes arrive as window events; this gives the state the window starts in.
    if (_inputEnabled)
        Social::SetGameShown((SDL_GetWindowFlags(_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0);
    // Audio gets a raw pointer while _audio keeps ownership, so the backend must be detached
    // before it is destroyed. One that does not open is dropped at once and never installed.
    if (options.sound) {
        _audio = std::make_unique<SdlAudioBackend>();
        if (_audio->Open())
            Audio::SetBackend(_audio.get());
        else
            _audio.reset();
    }
    return true;
}

// For 1920 x 1080 and a share of 0.9 the height is 972 and the width 546.75, floored to 546. For
// 500 x 1080 that width exceeds the allowed 450, so the width leads instead and the result is 450
// x 800.
Vector2 DesktopPlatform::FitWindow(Vector2 usable, float share) {
    // The largest 9:16 portrait that fits the share of the usable height, and the width too.
    float height = std::floor(std::max(0.0f, usable.y) * share);
    float width = std::floor(height * 9.0f / 16.0f);
    // A usable width of 0 or less counts as unknown and sets no limit.
    if (usable.x > 0.0f && width > usable.x * share) {
        width = std::floor(usable.x * share);
        height = std::floor(width * 16.0f / 9.0f);
    }
    if (width < 90.0f || height < 160.0f) return {540.0f, 960.0f};
    return {width, height};
}

void DesktopPlatform::FitToDisplay(int& width, int& height) {
    SDL_Rect usable{};
    Vector2 size{540.0f, 960.0f};
    // Display 0 is the one asked, whichever display the window later opens on. If the query fails,
    // the default size above stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
        size = FitWindow({static_cast<float>(usable.w), static_cast<float>(usable.h)}, 0.9f);
    width = static_cast<int>(size.x);
    height = static_cast<int>(size.y);
}

// Works from any partly started state, since each step checks its own member and resets it; a
// second call finds nothing to do.
void DesktopPlatform::Shutdown() {
    if (_audio) {
        // Detaches only its own backend, so one installed by other code since then stays in place.
        if (Audio::Backend() == _audio.get()) Audio::SetBackend(nullptr);
        _audio.reset();
    }
    if (_context) {
        // Deleting GL objects acts on the current context, so this one is made current before the
        // renderer lets go of its objects. The context then goes before the window it was made
        // for.
        SDL_GL_MakeCurrent(_window, _context);
        _renderer.Shutdown();
        SDL_GL_DeleteContext(_context);
        _context = nullptr;
    }
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    // Held presses are forgotten, or the next Start would take its first mouse press for a repeat
    // and drop it.
    _fingers.clear();
    _mouseDown = false;
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _ownsVideo = false;
}

int DesktopPlatform::DrawableWidth() const {
    int width = 0, height = 0;
    if (_window) SDL_GL_GetDrawableSize(_window, &width, &height);
    return width;
}

int DesktopPlatform::DrawableHeight() const {
    int width = 0, height = 0;
    if (_window) SDL_GL_GetDrawableSize(_window, &width, &height);
    return height;
}

// Built from the same drawable size that Draw hands to the renderer, so pointer positions match
// the picture.
Letterbox DesktopPlatform::GetLetterbox() const {
    return _renderer.LetterboxFor(DrawableWidth(), DrawableHeight());
}

Vector2 DesktopPlatform::WindowToReference(Vector2 window) const {
    if (!_window) return Vector2(0.0f);
    // On high-density screens the drawable has more pixels than the window has units.
    int units = 0, unitsHigh = 0;
    SDL_GetWindowSize(_window, &units, &unitsHigh);
    Vector2 pixels(static_cast<float>(DrawableWidth()), static_cast<float>(DrawableHeight()));
    // With a window of 540 x 960 units and a drawable of 1080 x 1920 pixels the density is 2, so
    // the point (100, 50) becomes pixel (200, 100) before the letterbox maps it. A zero-sized
    // window uses 1 to avoid dividing by zero.
    Vector2 density = units > 0 && unitsHigh > 0
                          ? pixels / Vector2(static_cast<float>(units), static_cast<float>(unitsHigh))
                          : Vector2(1.0f);
    return GetLetterbox().WindowToReference(window * density);
}

// Only a finger-down event allocates; a move or release of an unknown finger gets -1, which the
// caller ignores.
int DesktopPlatform::FingerPointer(int64_t finger, bool allocate) {
    if (auto it = _fingers.find(finger); it != _fingers.end()) return it->second;
    if (!allocate) return -1;
    // The lowest pointer id no finger holds, so ids stay small and are reused.
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = std::any_of(_fingers.begin(), _fingers.end(),
                            [id](const auto& entry) { return entry.second == id; });
        if (!taken) break;
    }
    _fingers[finger] = id;
    return id;
}

// Without a current EventSystem the event is dropped for the listener too, so a recording holds
// only what the game was given.
void DesktopPlatform::Report(PointerReport::Action action, int pointer, Vector2 point) {
    EventSystem* events = EventSystem::Current();
    if (!events) return;
    switch (action) {
    case PointerReport::Action::Down:
        events->PointerDown(pointer, point);
        break;
    case PointerReport::Action::Move:
        events->PointerMove(pointer, point);
        break;
    case PointerReport::Action::Up:
        events->PointerUp(pointer, point);
        break;
    }
    if (_pointerListener) _pointerListener(PointerReport::Of(action, pointer, point));
}

void DesktopPlatform::HandleEvent(const SDL_Event& event) {
    // A null here stands for input switched off as well as for no event system; the pointer cases
    // below test only this. Quitting does not depend on it.
    EventSystem* events = _inputEnabled ? EventSystem::Current() : nullptr;
    switch (event.type) {
    case SDL_QUIT:
        _quit = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            _quit = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            if (_inputEnabled) Social::SetGameShown(false);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (_inputEnabled) Social::SetGameShown(true);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The game sees reference pixels only, but a recording keeps the size to draw at.
            if (_inputEnabled) InputRecorder::WindowSize(DrawableWidth(), DrawableHeight());
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        if (_inputEnabled) Social::SetGameShown(false);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        if (_inputEnabled) Social::SetGameShown(true);
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) _quit = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !events)
            break;
        Vector2 point =
            WindowToReference({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // A press that started outside the window may end inside it, and the other way round.
        if (down == _mouseDown) break;
        _mouseDown = down;
        Report(down ? PointerReport::Action::Down : PointerReport::Action::Up, 0, point);
        break;
    }
    case SDL_MOUSEMOTION:
        // Only drags matter to the screen; hovering is not reported.
        if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown || !events) break;
        Report(PointerReport::Action::Move, 0,
               WindowToReference({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (!events || !_window) break;
        int units = 0, unitsHigh = 0;
        SDL_GetWindowSize(_window, &units, &unitsHigh);
        // Touch positions are fractions of the window.
        Vector2 point = WindowToReference(
            {event.tfinger.x * static_cast<float>(units), event.tfinger.y * static_cast<float>(unitsHigh)});
        int64_t finger = static_cast<int64_t>(event.tfinger.fingerId);
        // A repeated down for a finger already held returns the id it has.
        int id = FingerPointer(finger, event.type == SDL_FINGERDOWN);
        if (id < 0) break; // a finger that came down before the window knew of it
        if (event.type == SDL_FINGERDOWN)
            Report(PointerReport::Action::Down, id, point);
        else if (event.type == SDL_FINGERMOTION)
            Report(PointerReport::Action::Move, id, point);
        else {
            Report(PointerReport::Action::Up, id, point);
            // The id is freed only after the release is reported, so a later finger can take it
            // without mixing the two gestures.
            _fingers.erase(finger);
        }
        break;
    }
    default:
        break;
    }
}

bool DesktopPlatform::PumpEvents() {
    SDL_Event event;
    // The queue is emptied even after a quit event, so the remaining events of this frame are
    // still handled.
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    return !_quit;
}

void DesktopPlatform::Draw() {
    if (!IsDrawing()) return;
    SDL_GL_MakeCurrent(_window, _context);
    _renderer.Render(RenderTarget{0, DrawableWidth(), DrawableHeight()});
}

void DesktopPlatform::Present() {
    if (IsDrawing()) SDL_GL_SwapWindow(_window);
}

void DesktopPlatform::RenderFrame() {
    Draw();
    Present();
}

// Must run between Draw and Present: after a swap the back buffer's contents are undefined.
PixelBuffer DesktopPlatform::ReadPixels() const {
    if (!IsDrawing()) return {};
    SDL_GL_MakeCurrent(_window, _context);
    PixelBuffer pixels(DrawableWidth(), DrawableHeight());
    if (pixels.IsEmpty()) return pixels;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // RGBA rows are a multiple of 4 bytes at any width, so this alignment adds no padding and the
    // rows lie back to back.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, pixels.Width(), pixels.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.MutableData());
    return pixels;
}

void DesktopPlatform::Pace(uint64_t frameStart) {
    if (_refreshRate <= 0.0) return;
    // With vsync the swap has already waited and this sleeps not at all; without, it holds the rate.
    double period = 1.0 / _refreshRate;
    // frameStart is taken before events are pumped, so the elapsed time covers input, step,
    // drawing, swap and callback.
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
    double spare = period - elapsed;
    // At 60 Hz a frame that took 10 ms leaves about 6.67 ms and asks for a delay of 6. Rounding
    // down avoids requesting more than is left, and a remainder up to 1 ms is not slept.
    if (spare > 0.001) SDL_Delay(static_cast<Uint32>(spare * 1000.0));
}

// A quit flag that is already set ends this at once with 0 frames; only Start clears it.
int DesktopPlatform::Run(Runtime& runtime, const FrameCallback& onFrame, const FrameStepper& step) {
    int frames = 0;
    uint64_t last = SDL_GetPerformanceCounter();
    double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // The first frame has no previous one to measure from; it takes one display period.
    // Steps are whole microseconds: short to record, and a replay feeds the very same number.
    auto whole = [](double seconds) { return std::round(seconds * 1e6) / 1e6; };
    // At 60 Hz this gives 0.016667 rather than 1/60.
    double delta = whole(_refreshRate > 0.0 ? 1.0 / _refreshRate : 1.0 / 60.0);
    while (!_quit) {
        uint64_t frameStart = SDL_GetPerformanceCounter();
        if (!PumpEvents()) break;
        if (step) {
            // A stepper that ends the run does so before drawing, so that frame is not counted;
            // one ended by onFrame is.
            if (!step(runtime, delta)) break;
        } else {
            runtime.Step(delta);
        }
        RenderFrame();
        ++frames;
        if (onFrame && !onFrame(delta)) break;
        Pace(frameStart);
        uint64_t now = SDL_GetPerformanceCounter();
        // Measured after pacing, so the sleep is part of the next step. A stall of 2 seconds is
        // passed on as 0.25, which keeps the game from jumping far ahead.
        delta = whole(std::min(static_cast<double>(now - last) / frequency, MaxFrameSeconds));
        last = now;
    }
    return frames;
}

} // namespace Engine
