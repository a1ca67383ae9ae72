/*
 * Draws the game into an offscreen framebuffer and hands the pictures back as pixels or PNG files.
 * Start creates the context first, since the framebuffer and renderer need it, and undoes
 * everything if either fails. Step advances the runtime and then draws, so a following ReadPixels
 * or WriteScreenshot sees that frame.
 */
#include "engine/platform/HeadlessPlatform.h"

#include "engine/core/Runtime.h"
#include "engine/services/Log.h"

namespace Engine {

HeadlessPlatform::~HeadlessPlatform() {
    Shutdown();
}

bool HeadlessPlatform::Start(int width, int height) {
    Shutdown();
    if (!_context.Create()) return false;
    if (!_framebuffer.Create(width, height) || !_renderer.Initialize()) {
        Log::Error("HeadlessPlatform: cannot draw at " + std::to_string(width) + " x " +
                   std::to_string(height) + "; the game goes on undrawn.");
        Shutdown();
        return false;
    }
    return true;
}

void HeadlessPlatform::Shutdown() {
    // GPU objects go while their context is still current.
    if (_context.IsValid() && _context.MakeCurrent()) {
        _renderer.Shutdown();
        _framebuffer.Destroy();
    }
    _context.Destroy();
}

void HeadlessPlatform::RenderFrame() {
    // IsDrawing does not look at the context, so it is made current separately before each GL use.
    if (!IsDrawing() || !_context.MakeCurrent()) return;
    _renderer.Render(_framebuffer.Target());
}

void HeadlessPlatform::Step(Runtime& runtime, double deltaSeconds) {
    runtime.Step(deltaSeconds);
    RenderFrame();
}

PixelBuffer HeadlessPlatform::ReadPixels() {
    if (!IsDrawing() || !_context.MakeCurrent()) return {};
    return _framebuffer.ReadPixels();
}

bool HeadlessPlatform::WriteScreenshot(const std::string& path) {
    PixelBuffer pixels = ReadPixels();
    // With no frame the path is left untouched.
    if (pixels.IsEmpty()) {
        Log::Error("HeadlessPlatform: there is no frame to write to " + path + ".");
        return false;
    }
    return pixels.WritePng(path);
}

} // namespace Engine
