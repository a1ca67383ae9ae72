#pragma once
// Where a frame is drawn: a GL framebuffer (0: the window's) and its size in pixels.
namespace Engine {

struct RenderTarget {
    unsigned framebuffer = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width < 1 || height < 1; }
};

} // namespace Engine
