#pragma once
// An offscreen framebuffer object: RGBA8 colour and a depth-stencil buffer of one size. Needs a
// current GL context for everything it does, including its destruction.
#include "engine/render/PixelBuffer.h"
#include "engine/render/RenderTarget.h"

namespace Engine {

class Framebuffer {
public:
    Framebuffer() = default;
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    /// (Re)makes it at this size; false, after logging, when GL refuses. With colorTexture the
    /// colour goes to a texture (ColorTexture) that can be drawn from, not a renderbuffer.
    bool Create(int width, int height, bool colorTexture = false);
    /// The colour texture of one made with colorTexture, else 0.
    unsigned ColorTexture() const { return _colorTexture; }
    void Destroy();
    bool IsValid() const { return _framebuffer != 0; }

    RenderTarget Target() const { return {_framebuffer, _width, _height}; }
    int Width() const { return _width; }
    int Height() const { return _height; }

    /// The colour buffer as it is now, row 0 at the bottom; empty when there is none.
    PixelBuffer ReadPixels() const;

private:
    unsigned _framebuffer = 0;
    unsigned _color = 0;
    unsigned _colorTexture = 0;
    unsigned _depth = 0;
    int _width = 0;
    int _height = 0;
};

} // namespace Engine
