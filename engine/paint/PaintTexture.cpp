/*
 * Stores an image as four bytes per texel, records which parts change, and writes it out as a PNG.
 * Fill and SetPixel change the bytes and then call MarkDirty, which grows one dirty rectangle,
 * raises the revision and stamps the touched tiles with it. ChangedTilesSince compares those
 * stamps with a revision the caller remembers, so separate readers can follow changes without
 * clearing one another's state. Code that alters pixels by another route has to call MarkDirty
 * too, or those readers miss the change.
 */
#include "engine/paint/PaintTexture.h"

#include "engine/core/Assert.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Static, so this copy can never clash with another part of the program that also embeds stb.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace Engine {

void TexelRect::Include(int texelX, int texelY) {
    Include(TexelRect{texelX, texelY, 1, 1});
}

void TexelRect::Include(const TexelRect& other) {
    if (other.IsEmpty()) return;
    // An empty rectangle's origin means nothing and must not stretch the union, so the other one
    // replaces it whole.
    if (IsEmpty()) {
        *this = other;
        return;
    }
    // The far edges are computed before x and y move, as they depend on the old origin. Joining
    // {2, 3, 1, 1} with {5, 1, 2, 2} gives far edges 7 and 4, then {2, 1, 5, 3}.
    int x1 = std::max(x + width, other.x + other.width);
    int y1 = std::max(y + height, other.y + other.height);
    x = std::min(x, other.x);
    y = std::min(y, other.y);
    width = x1 - x;
    height = y1 - y;
}

PaintTexture::PaintTexture(int width, int height, const Color& initial) : _initial(initial) {
    if (width < 1 || height < 1 || width > MaxSize || height > MaxSize) {
        Log::Error("PaintTexture: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is outside 1.." + std::to_string(MaxSize) + "; the texture is empty");
        return;
    }
    _width = width;
    _height = height;
    _pixels.resize(TexelCount() * 4);
    // Tile rows round up, so a partial last row still gets stamps. The table has to exist before
    // Fill, whose MarkDirty writes to it.
    _tileRevision.assign(static_cast<size_t>(TilesWide()) * ((_height + TileSize - 1) >> TileShift), 0);
    Fill(initial);
    ClearDirty();
}

std::array<uint8_t, 4> PaintTexture::ToRgba8(const Color& color) {
    auto byte = [](float v) {
        // NaN passes through clamp unchanged and has no defined rounding, so it becomes 0;
        // infinities clamp to 0 or 1. A value of 0.5 scales to 127.5 and rounds to 128.
        float c = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
        return static_cast<uint8_t>(std::lround(c * 255.0f));
    };
    return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

Color PaintTexture::FromRgba8(const uint8_t* rgba) {
    constexpr float scale = 1.0f / 255.0f;
    return {rgba[0] * scale, rgba[1] * scale, rgba[2] * scale, rgba[3] * scale};
}

void PaintTexture::Fill(const Color& color) {
    if (IsEmpty()) return;
    std::array<uint8_t, 4> rgba = ToRgba8(color);
    for (size_t i = 0; i < _pixels.size(); i += 4)
        std::memcpy(&_pixels[i], rgba.data(), 4);
    MarkDirty({0, 0, _width, _height});
}

Color PaintTexture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        Log::Error("PaintTexture: GetPixel(" + std::to_string(x) + ", " + std::to_string(y) + ") outside " +
                   std::to_string(_width) + " x " + std::to_string(_height));
        return Color::Clear();
    }
    // Rows are stored one after another: in a texture 100 wide, (3, 2) is texel 203 and starts at
    // byte 812.
    return FromRgba8(&_pixels[(static_cast<size_t>(y) * _width + x) * 4]);
}

void PaintTexture::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        Log::Error("PaintTexture: SetPixel(" + std::to_string(x) + ", " + std::to_string(y) + ") outside " +
                   std::to_string(_width) + " x " + std::to_string(_height));
        return;
    }
    std::array<uint8_t, 4> rgba = ToRgba8(color);
    std::memcpy(&_pixels[(static_cast<size_t>(y) * _width + x) * 4], rgba.data(), 4);
    MarkDirty({x, y, 1, 1});
}

void PaintTexture::MarkDirty(const TexelRect& rect) {
    int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    int x1 = std::min(rect.x + rect.width, _width), y1 = std::min(rect.y + rect.height, _height);
    // A rectangle wholly outside the texture leaves the revision alone, so readers see no change.
    if (x1 <= x0 || y1 <= y0) return;
    _dirty.Include({x0, y0, x1 - x0, y1 - y0});
    ++_revision;
    const int tilesWide = TilesWide();
    // x1 and y1 are exclusive, so the last tile comes from the texel before them; a rectangle
    // ending on a tile boundary doesn't stamp the next tile.
    for (int ty = y0 >> TileShift; ty <= (y1 - 1) >> TileShift; ++ty)
        for (int tx = x0 >> TileShift; tx <= (x1 - 1) >> TileShift; ++tx)
            _tileRevision[static_cast<size_t>(ty) * tilesWide + tx] = _revision;
}

// Stamps just the listed tiles, for changes that touch few of the tiles in their bounds, such as a
// diagonal stroke. The dirty rectangle still grows by the whole bounds.
void PaintTexture::MarkDirty(const TexelRect& bounds, const std::vector<uint32_t>& tiles) {
    int x0 = std::max(bounds.x, 0), y0 = std::max(bounds.y, 0);
    int x1 = std::min(bounds.x + bounds.width, _width), y1 = std::min(bounds.y + bounds.height, _height);
    if (x1 <= x0 || y1 <= y0) return;
    _dirty.Include({x0, y0, x1 - x0, y1 - y0});
    ++_revision;
#if VELMORA_ASSERTS
    // The bounds are those of the changed texels, so the listed tiles reach each of its edges and
    // lie within them.
    const int tilesWide = TilesWide();
    // With these starting values an empty list can't match the bounds and fails the assertion
    // below.
    int tx0 = INT_MAX, ty0 = INT_MAX, tx1 = -1, ty1 = -1;
    for (uint32_t tile : tiles) {
        VELMORA_ASSERT(tile < _tileRevision.size(), "MarkDirty lists tiles of this texture: index them "
                                                    "row * TilesWide() + column");
        const int tx = static_cast<int>(tile) % tilesWide, ty = static_cast<int>(tile) / tilesWide;
        tx0 = std::min(tx0, tx), ty0 = std::min(ty0, ty), tx1 = std::max(tx1, tx), ty1 = std::max(ty1, ty);
    }
    // Only the outermost rows and columns are compared, so the caller remains answerable for
    // listing the tiles between them.
    VELMORA_ASSERT(tx0 == x0 >> TileShift && ty0 == y0 >> TileShift && tx1 == (x1 - 1) >> TileShift &&
                       ty1 == (y1 - 1) >> TileShift,
                   "every changed texel's tile is listed, and bounds are the changed texels' own: list the "
                   "tile of each changed texel (change counters skip the tiles not listed), or call "
                   "MarkDirty(rect) to mark every tile of the rectangle");
#endif
    for (uint32_t tile : tiles)
        if (tile < _tileRevision.size()) _tileRevision[tile] = _revision;
}

void PaintTexture::ChangedTilesSince(uint64_t since, std::vector<uint32_t>& out) const {
    // Matches are appended in ascending order without clearing out. The comparison is strict: with
    // stamps 3, 5, 5 and since 3, tiles 1 and 2 are added.
    for (size_t tile = 0; tile < _tileRevision.size(); ++tile)
        if (_tileRevision[tile] > since) out.push_back(static_cast<uint32_t>(tile));
}

TexelRect PaintTexture::TileRect(uint32_t tile) const {
    const int tilesWide = TilesWide();
    // An empty texture has no tile columns, and the division below would be by zero.
    if (tilesWide == 0) return {};
    int x = static_cast<int>(tile % tilesWide) << TileShift, y = static_cast<int>(tile / tilesWide)
                                                                 << TileShift;
    // Tiles in the last column and row are cut to the texture's edge, so the result can be used
    // for pixel access without further clipping.
    return {x, y, std::min(TileSize, _width - x), std::min(TileSize, _height - y)};
}

uint64_t PaintTexture::UniqueSerial::Next() {
    static std::atomic<uint64_t> next{1};
    // The atomic increment gives each caller a different number across threads. Relaxed order is
    // enough because no other data is published through it.
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool PaintTexture::WritePng(const std::string& path) const {
    if (IsEmpty()) {
        Log::Error("PaintTexture: cannot write an empty texture to " + path);
        return false;
    }
    const size_t stride = static_cast<size_t>(_width) * 4;
    std::vector<uint8_t> flipped(_pixels.size());
    // PNG rows run from the top down, so the texture's row 0 ends up at the bottom of the picture:
    // with height 3, the first output row is stored row 2.
    for (int y = 0; y < _height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * stride],
                    &_pixels[static_cast<size_t>(_height - 1 - y) * stride], stride);
    // Encoded in memory and written with every write and the close checked: stb's own file
    // writer ignores a full disk and leaves a torn picture that looks written.
    std::string png;
    // Appending lets the encoder deliver its output in any number of pieces. The lambda captures
    // nothing, as stb takes a plain function pointer, so the string arrives through context.
    auto collect = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(collect, &png, _width, _height, 4, flipped.data(),
                                static_cast<int>(stride))) {
        Log::Error("PaintTexture: could not encode the picture for " + path);
        return false;
    }
    // O_TRUNC discards an existing picture at once, even if a later write fails. O_NONBLOCK makes
    // opening a pipe with no reader fail instead of hanging.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        Log::Error("PaintTexture: could not write " + path + " (" + std::strerror(errno) + ")");
        return false;
    }
    size_t done = 0;
    std::string why;
    // write may accept only part of the data, so each pass resumes at done. An interrupted call is
    // retried, while a result of 0 counts as failure, since retrying it could loop forever.
    while (done < png.size()) {
        ssize_t written = ::write(fd, png.data() + done, png.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            why = written < 0 ? std::strerror(errno) : "nothing written";
            break;
        }
        done += static_cast<size_t>(written);
    }
    // Some file systems report a failed write only on close. An earlier reason is kept, being
    // closer to the cause.
    if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    // The reason is already held as text, so stat and unlink may overwrite errno without spoiling
    // the message.
    if (!why.empty()) {
        struct stat info {};
        // No torn picture is left behind (a device or pipe given as the path is left alone).
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
        Log::Error("PaintTexture: could not write " + path + " (" + why + " after " + std::to_string(done) +
                   " of " + std::to_string(png.size()) + " bytes)");
        return false;
    }
    return true;
}

} // namespace Engine
