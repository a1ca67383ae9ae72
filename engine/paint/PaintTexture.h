#pragma once
// An RGBA8 texture that brushes paint into. Texel (x, y) is at index y * width + x, and row 0 is
// v = 0 (the bottom of the image, as a renderer uploads it). A dirty rectangle grows with every
// change until ClearDirty, so a renderer can upload just that part.
#include "engine/math/Color.h"
#include "engine/paint/CacheLineAllocator.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct TexelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    /// Grows to include one texel.
    void Include(int texelX, int texelY);
    /// Grows to include another rectangle.
    void Include(const TexelRect& other);
    bool Contains(int texelX, int texelY) const {
        return texelX >= x && texelY >= y && texelX < x + width && texelY < y + height;
    }
    bool operator==(const TexelRect&) const = default;
};

class PaintTexture {
public:
    static constexpr int MaxSize = 8192;

    /// Empty (0 x 0): every operation is a no-op.
    PaintTexture() = default;
    /// A size outside 1..MaxSize is logged and gives an empty texture.
    PaintTexture(int width, int height, const Color& initial = Color::White());

    int Width() const { return _width; }
    int Height() const { return _height; }
    size_t TexelCount() const { return static_cast<size_t>(_width) * static_cast<size_t>(_height); }
    bool IsEmpty() const { return TexelCount() == 0; }
    const Color& InitialColor() const { return _initial; }

    void Fill(const Color& color);
    /// Back to the initial colour.
    void Reset() { Fill(_initial); }

    /// Out-of-range coordinates are logged; GetPixel then reads clear black.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);

    /// RGBA8 bytes, row by row. Writers through MutableData must call MarkDirty themselves.
    const uint8_t* Data() const { return _pixels.data(); }
    uint8_t* MutableData() { return _pixels.data(); }
    size_t ByteSize() const { return _pixels.size(); }

    /// Adds a region to the dirty rectangle (clipped to the texture) and bumps the revision.
    void MarkDirty(const TexelRect& rect);
    const TexelRect& DirtyRect() const { return _dirty; }
    bool IsDirty() const { return !_dirty.IsEmpty(); }
    void ClearDirty() { _dirty = {}; }

    /// Bumped by every change. The dirty rectangle belongs to the renderer; other readers (change
    /// counters) compare revisions instead, so neither consumer steals the other's changes.
    uint64_t Revision() const { return _revision; }
    /// Different for every texture object, copies and assignments included, so a reader that
    /// keeps a revision knows whether it is still looking at the same texels.
    uint64_t Serial() const { return _serial.value; }
    /// Changes are also recorded per tile of TileSize x TileSize texels (the revision of each
    /// tile's last change), so a reader can visit just what changed since it last looked.
    static constexpr int TileShift = 4;
    static constexpr int TileSize = 1 << TileShift;
    int TilesWide() const { return (_width + TileSize - 1) >> TileShift; }
    /// Appends the tiles changed after revision `since` (index ty * TilesWide() + tx).
    void ChangedTilesSince(uint64_t since, std::vector<uint32_t>& out) const;
    /// The texels of a tile, clipped to the texture.
    TexelRect TileRect(uint32_t tile) const;
    /// For writers that know which tiles they changed (brushes): like MarkDirty(bounds), but only
    /// the listed tiles count as changed for ChangedTilesSince. Every changed texel's tile must be
    /// listed; repeats are fine.
    void MarkDirty(const TexelRect& bounds, const std::vector<uint32_t>& tiles);

    /// Writes a PNG with v = 1 as its top row, so it looks as the texture does on the mesh.
    /// Failures are logged and return false.
    bool WritePng(const std::string& path) const;

    static std::array<uint8_t, 4> ToRgba8(const Color& color);
    static Color FromRgba8(const uint8_t* rgba);

private:
    int _width = 0;
    int _height = 0;
    Color _initial = Color::White();
    // Aligned, so that the eight texels of a brush block's row lie in one line.
    CacheLineVector<uint8_t> _pixels;
    TexelRect _dirty;
    uint64_t _revision = 0;
    std::vector<uint64_t> _tileRevision; // per tile, the revision of its last change
    struct UniqueSerial {
        uint64_t value = Next();
        UniqueSerial() = default;
        UniqueSerial(const UniqueSerial&) : value(Next()) {}
        UniqueSerial& operator=(const UniqueSerial&) {
            value = Next();
            return *this;
        }
        static uint64_t Next();
    };
    UniqueSerial _serial;
};

} // namespace Engine
