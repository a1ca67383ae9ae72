#pragma once
// Measures how much of a masked region of a texture differs from a reference colour, e.g. how much
// of a surface has been painted.
//
// Downsampling first (each step halves width and height, rounding up, never below one texel) makes
// the measure forgiving of stray dots: a downsampled texel stands for its block of full-size texels.
// Its colour is the average of the block's masked texels only, and it is counted when any texel of
// its block is masked. Averaging unmasked texels too would let the never-painted gutter around an
// island drag rim blocks back towards the reference, so a fully painted island could not reach 1.
//
// A texel (or block) differs when max(|r - ref.r|, |g - ref.g|, |b - ref.b|) > tolerance. The max
// makes a change in any one channel count in full (pure blue on white moves r and g by 1 but b not
// at all); alpha is left out because painted surfaces are opaque and alpha is not seen.
#include "engine/math/Color.h"
#include "engine/paint/CoverageMask.h"
#include "engine/paint/PaintTexture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

class PaintTexture;

struct ChangeCount {
    uint64_t counted = 0;
    uint64_t differing = 0;

    /// differing / counted, 0 when nothing is counted.
    float Ratio() const {
        return counted == 0 ? 0.0f : static_cast<float>(differing) / static_cast<float>(counted);
    }
    ChangeCount& operator+=(const ChangeCount& other) {
        counted += other.counted;
        differing += other.differing;
        return *this;
    }
    bool operator==(const ChangeCount&) const = default;
};

class ChangeCounter {
public:
    static constexpr float DefaultTolerance = 0.1f;
    /// 2^14 covers the largest texture, so further steps would change nothing.
    static constexpr int MaxDownsampleSteps = 14;

    ChangeCounter() = default;
    /// The mask has the texture's size; the counter keeps what it needs from it, not the mask.
    explicit ChangeCounter(const CoverageMask& mask, int downsampleSteps = 0,
                           const Color& reference = Color::White(), float tolerance = DefaultTolerance);

    int Width() const { return _width; }
    int Height() const { return _height; }
    int DownsampleSteps() const { return _steps; }
    const Color& Reference() const { return _reference; }
    float Tolerance() const { return _tolerance; }
    /// Counted (downsampled) texels; the same for every recount.
    uint64_t CountedTexels() const { return _counted; }

    /// Counts the whole texture, which must have the mask's size, and keeps the result.
    ChangeCount Recount(const PaintTexture& texture);
    /// The same result as Recount, from the texels of the tiles the texture changed since the
    /// last count: the cost follows what was painted, and nothing painted costs next to nothing.
    /// Counts in full the first time and for another texture.
    ChangeCount Update(const PaintTexture& texture);
    /// Full counts so far (Update falls back to one when it must).
    int FullRecounts() const { return _fullRecounts; }
    const ChangeCount& LastCount() const { return _last; }
    float PaintedRatio() const { return _last.Ratio(); }

    /// Sum of differing over sum of counted, from each counter's last count; 0 when nothing is
    /// counted. Larger textures weigh more, texel for texel. Null entries are skipped.
    static float CombinedRatio(std::span<const ChangeCounter* const> counters);

private:
    // A stretch of masked texels of one row inside one block.
    struct Run {
        uint32_t start;
        uint32_t length;
        uint32_t block;
    };
    bool SizeMatches(const PaintTexture& texture);
    /// Whether block b's (downsampled) texel differs from the reference, from its colour sums.
    bool BlockDiffers(size_t block) const;
    /// The r, g, b sums of a tile's masked texels; with blocks at least a tile wide a tile lies in
    /// one block.
    void SumTile(const uint8_t* pixels, uint32_t tile, uint32_t sum[3]) const;
    size_t BlockOfTile(uint32_t tile) const;
    void PrefetchTile(const uint8_t* pixels, uint32_t tile) const;
    ChangeCount RecountTiles(const PaintTexture& texture);
    void UpdateTiles(const PaintTexture& texture);
    void UpdateTexels(const PaintTexture& texture);
    void MarkTouched(size_t block);

    int _width = 0;
    int _height = 0;
    int _steps = 0;
    int _blocksWide = 0;
    Color _reference = Color::White();
    float _tolerance = DefaultTolerance;
    float _reference255[3] = {255.0f, 255.0f, 255.0f}; // the reference and tolerance in texel units
    float _tolerance255 = DefaultTolerance * 255.0f;
    std::vector<Run> _runs;
    std::vector<uint32_t> _blockTexels; // masked texels per block
    std::vector<uint8_t> _masked;       // per texel
    // What the last count saw: each block's r, g, b sums and whether it differs. Blocks smaller than
    // a tile keep the masked texels' colours, and Update adds each changed texel's difference to its
    // block's sums; blocks of a tile or more keep each tile's sums instead, and Update sums a
    // changed tile afresh, which streams over its rows and needs no copy of the texture.
    bool _byTile = false;
    int _tilesWide = 0;
    std::vector<uint32_t> _tileTexels; // masked texels per tile (by-tile counting)
    std::vector<uint32_t> _tileSums;   // r, g, b per tile (by-tile counting)
    std::vector<uint8_t> _seen;
    std::vector<uint64_t> _sums;
    std::vector<uint8_t> _differs;
    std::vector<uint8_t> _touched; // scratch for Update: blocks whose sums moved
    std::vector<uint32_t> _touchedList;
    std::vector<uint32_t> _changes; // scratch for Update: the texture's changed tiles
    uint64_t _counted = 0;
    uint64_t _seenSerial = 0; // the texture and revision the last count saw (serial 0: none)
    uint64_t _seenRevision = 0;
    int _fullRecounts = 0;
    ChangeCount _last;
};

} // namespace Engine
