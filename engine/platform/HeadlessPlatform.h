#pragma once
// Runs the game with no window: an EGL context without a surface, an offscreen framebuffer of a
// chosen size (portrait 1080 x 1920 by default; 540 x 960 draws four times fewer pixels) and the
// renderer. Frames can be read back or written as PNG screenshots. When there is no EGL or no
// driver, Start logs why and returns false; the game can still step its runtime, undrawn.
#include "engine/render/Framebuffer.h"
#include "engine/render/GlContext.h"
#include "engine/render/Letterbox.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Renderer.h"

#include <string>

namespace Engine {

class Runtime;

class HeadlessPlatform {
public:
    static constexpr int DefaultWidth = 1080;
    static constexpr int DefaultHeight = 1920;

    HeadlessPlatform() = default;
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    bool Start(int width = DefaultWidth, int height = DefaultHeight);
    void Shutdown();
    /// Started and able to draw.
    bool IsDrawing() const { return _renderer.IsReady() && _framebuffer.IsValid(); }

    /// Draws the running scene as it is now.
    void RenderFrame();
    /// One frame of the runtime, then its picture.
    void Step(Runtime& runtime, double deltaSeconds);

    /// The last frame, row 0 at the bottom; empty when nothing can be drawn.
    PixelBuffer ReadPixels();
    bool WriteScreenshot(const std::string& path);

    int Width() const { return _framebuffer.Width(); }
    int Height() const { return _framebuffer.Height(); }
    Letterbox GetLetterbox() const { return _renderer.LetterboxFor(Width(), Height()); }
    Renderer& GetRenderer() { return _renderer; }

private:
    GlContext _context;
    Framebuffer _framebuffer;
    Renderer _renderer;
};

} // namespace Engine
