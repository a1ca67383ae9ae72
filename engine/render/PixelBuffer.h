#pragma once
// An RGBA8 picture in memory, row 0 at the bottom (as GL reads a framebuffer and samples a
// texture): screenshots and decoded PNG files.
#include "engine/math/Color.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class PixelBuffer {
public:
    PixelBuffer() = default;
    /// Clear black; a size below one pixel gives an empty buffer.
    PixelBuffer(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsEmpty() const { return _pixels.empty(); }
    const uint8_t* Data() const { return _pixels.data(); }
    uint8_t* MutableData() { return _pixels.data(); }
    size_t ByteSize() const { return _pixels.size(); }

    /// Clear black outside the picture.
    std::array<uint8_t, 4> At(int x, int y) const;
    Color ColorAt(int x, int y) const;
    void Set(int x, int y, std::array<uint8_t, 4> rgba);
    /// Every pixel has alpha 255 (an empty buffer is not opaque).
    bool IsOpaque() const;

    /// Writes the top row first, so the file looks as the screen did. Failures are logged.
    bool WritePng(const std::string& path) const;
    /// Decodes a PNG (or any 8-bit image stb_image reads) into RGBA8, bottom row first; empty,
    /// after logging, when the file is missing or broken.
    static PixelBuffer LoadPng(const std::string& path);
    /// The same from the bytes of a file; name says where they came from in the message. A
    /// picture whose header declares more than MaxSide pixels a side is refused before decoding.
    static PixelBuffer DecodePng(const std::string& bytes, const std::string& name);
    /// Empty when the picture is readable; otherwise why not (decoding it to see).
    static std::string CheckPng(const std::string& path);

    static constexpr int MaxSide = 4096;
    /// Largest image file read (a compressed 4096 x 4096 picture is far below it).
    static constexpr size_t MaxFileBytes = 64u << 20;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
};

} // namespace Engine
