/*
 * Holds RGBA8 pixels and moves them to and from PNG files. Loading reads the file under a size
 * cap, walks its chunks, checks the size the header declares and only then decodes, turning the
 * rows over so that row 0 is the bottom one. The helpers pass problems back as strings, where an
 * empty one means success. LoadPng and DecodePng log the problem and return an empty buffer, while
 * CheckPng runs the same steps and returns the reason.
 */
#include "engine/render/PixelBuffer.h"

#include "engine/paint/PaintTexture.h"
#include "engine/services/InputFile.h"
#include "engine/services/Log.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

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
    // Widened before multiplying, so the byte count is not computed in int, which large sides
    // would overflow.
    _pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

std::array<uint8_t, 4> PixelBuffer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    // Four bytes a pixel, row by row: in a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 +
    // 3) * 4 = 92.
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

bool PixelBuffer::IsOpaque() const {
    if (_pixels.empty()) return false;
    // Byte 3 is the first pixel's alpha, and steps of 4 visit the alpha bytes alone.
    for (size_t i = 3; i < _pixels.size(); i += 4)
        if (_pixels[i] != 255) return false;
    return true;
}

bool PixelBuffer::WritePng(const std::string& path) const {
    if (IsEmpty()) {
        Log::Error("PixelBuffer: cannot write an empty picture to " + path);
        return false;
    }
    // The paint texture shares this layout (row 0 at the bottom) and owns the program's PNG writer.
    PaintTexture picture(_width, _height);
    // An empty texture has no room for the pixels, so this must come before the copy.
    if (picture.IsEmpty()) return false;
    std::memcpy(picture.MutableData(), _pixels.data(), _pixels.size());
    return picture.WritePng(path);
}

namespace {

// Reads a whole image file, refusing what cannot be one (too large, not a regular file).
bool ReadImageFile(const std::string& path, std::string& bytes, std::string& problem) {
    InputFile::Failure failure = InputFile::Failure::None;
    if (InputFile::Read(path, PixelBuffer::MaxFileBytes, bytes, problem, &failure)) return true;
    // These cases get a shorter wording; other failures keep the text that came from
    // InputFile::Read.
    if (failure == InputFile::Failure::NotRegular)
        problem = "not a regular file";
    else if (failure == InputFile::Failure::TooLarge)
        problem = "larger than " + std::to_string(PixelBuffer::MaxFileBytes >> 20) + " MB";
    else if (failure == InputFile::Failure::CannotOpen && problem.find("No such file") != std::string::npos)
        problem = "no such file";
    return false;
}

// Most significant byte first: 00 00 01 02 gives 258. The caller makes sure four bytes exist at
// that offset. The unsigned cast keeps bytes from 0x80 up from being sign-extended into the higher
// bits.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Walks the chunks before the decoder does: every chunk must fit in the file, and empty data
// chunks (legal, but the decoder copies them from a null buffer) are dropped. Empty when sound.
std::string CheckChunks(const std::string& bytes, std::string& cleaned) {
    static const char Signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, Signature, 8) != 0) return "not a PNG file";
    cleaned.assign(bytes, 0, 8);
    size_t at = 8;
    while (at < bytes.size()) {
        // A chunk has 12 bytes around its data: 4 of length, 4 of type and 4 of checksum. This
        // test also keeps the subtraction in the next one from wrapping below zero.
        if (bytes.size() - at < 12) return "a chunk is cut off at the end of the file";
        uint32_t length = BigEndian32(bytes, at);
        // Compared by subtracting from what is left, so a huge length cannot overflow a sum. With
        // 100 bytes left, a length of 88 passes and 89 is refused.
        if (length > bytes.size() - at - 12)
            return "a chunk claims " + std::to_string(length) + " bytes, more than the file holds";
        std::string type = bytes.substr(at + 4, 4);
        // The 32-bit sum length + 12 cannot wrap, since the chunk fits in the file and DecodeInto
        // has capped the file at the largest int.
        if (!(type == "IDAT" && length == 0)) cleaned.append(bytes, at, length + 12);
        at += length + 12;
        // Whatever follows the end chunk is neither checked nor copied to cleaned.
        if (type == "IEND") break;
    }
    return {};
}

std::string DecodeInto(const std::string& original, PixelBuffer& picture) {
    // stb_image takes the length as an int, so a longer input could not be passed to it.
    if (original.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return "too large";
    std::string bytes;
    if (std::string problem = CheckChunks(original, bytes); !problem.empty()) return problem;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header first: a small file may declare a picture of gigabytes.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        const char* reason = stbi_failure_reason();
        return reason ? reason : "not a picture";
    }
    // With both sides at most 4096, the decoded picture takes no more than 4096 * 4096 * 4 bytes,
    // which is 64 MB.
    if (width < 1 || height < 1 || width > PixelBuffer::MaxSide || height > PixelBuffer::MaxSide)
        return std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
               std::to_string(PixelBuffer::MaxSide) + " a side";
    // The final 4 asks for RGBA whatever the file stores, which the stride below relies on;
    // channels still reports the file's own count.
    stbi_uc* decoded = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!decoded) {
        const char* reason = stbi_failure_reason();
        return reason ? reason : "broken picture data";
    }
    // Assigned only after decoding succeeded, so the earlier returns leave the caller's picture
    // untouched.
    picture = PixelBuffer(width, height);
    const size_t stride = static_cast<size_t>(width) * 4;
    // PNG rows run from the top down, so they are copied in reverse: with a height of 3, row 0
    // takes decoded row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.MutableData() + static_cast<size_t>(y) * stride,
                    decoded + static_cast<size_t>(height - 1 - y) * stride, stride);
    // The decoder's buffer is ours to free, once its rows have been copied.
    stbi_image_free(decoded);
    return {};
}

} // namespace

PixelBuffer PixelBuffer::DecodePng(const std::string& bytes, const std::string& name) {
    PixelBuffer picture;
    std::string problem = DecodeInto(bytes, picture);
    if (!problem.empty()) {
        Log::Error("PixelBuffer: cannot read the image " + name + " (" + problem + ")");
        return {};
    }
    return picture;
}

PixelBuffer PixelBuffer::LoadPng(const std::string& path) {
    std::string bytes, problem;
    if (!ReadImageFile(path, bytes, problem)) {
        Log::Error("PixelBuffer: cannot read the image " + path + " (" + problem + ")");
        return {};
    }
    return DecodePng(bytes, path);
}

std::string PixelBuffer::CheckPng(const std::string& path) {
    std::string bytes, problem;
    if (!ReadImageFile(path, bytes, problem)) return problem;
    PixelBuffer picture;
    // The decoded picture is thrown away; only the reason is returned, and nothing is logged here.
    return DecodeInto(bytes, picture);
}

} // namespace Engine
