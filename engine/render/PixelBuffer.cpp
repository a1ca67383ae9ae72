#include "engine/render/PixelBuffer.h"

#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <cstring>

// Static, like the image writer in engine/paint, so no other copy of stb in the program can clash.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace Engine {

PixelBuffer::PixelBuffer(int width, int height) {
    if (width < 1 || height < 1) return;
    _width = width;
    _height = height;
    _pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

std::array<uint8_t, 4> PixelBuffer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Color PixelBuffer::ColorAt(int x, int y) const {
    std::array<uint8_t, 4> rgba = At(x, y);
    return PaintTexture::FromRgba8(rgba.data());
}

void PixelBuffer::Set(int x, int y, std::array<uint8_t, 4> rgba) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    std::memcpy(&_pixels[(static_cast<size_t>(y) * _width + x) * 4], rgba.data(), 4);
}

bool PixelBuffer::WritePng(const std::string& path) const {
    if (IsEmpty()) {
        Log::Error("PixelBuffer: cannot write an empty picture to " + path);
        return false;
    }
    // The paint texture shares this layout (row 0 at the bottom) and owns the program's PNG writer.
    PaintTexture picture(_width, _height);
    if (picture.IsEmpty()) return false;
    std::memcpy(picture.MutableData(), _pixels.data(), _pixels.size());
    return picture.WritePng(path);
}

PixelBuffer PixelBuffer::LoadPng(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* decoded = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!decoded) {
        Log::Error("PixelBuffer: cannot read the image " + path + " (" + stbi_failure_reason() + ")");
        return {};
    }
    PixelBuffer picture(width, height);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.MutableData() + static_cast<size_t>(y) * stride,
                    decoded + static_cast<size_t>(height - 1 - y) * stride, stride);
    stbi_image_free(decoded);
    return picture;
}

} // namespace Engine
