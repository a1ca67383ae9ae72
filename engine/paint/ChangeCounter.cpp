#include "engine/paint/ChangeCounter.h"

#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// The first index in [from, limit) whose mask bit is `covered`, or limit.
size_t FindBit(const std::vector<uint64_t>& words, size_t from, size_t limit, bool covered) {
    while (from < limit) {
        const uint64_t word = (covered ? words[from >> 6] : ~words[from >> 6]) >> (from & 63);
        if (word != 0) return std::min(limit, from + static_cast<size_t>(std::countr_zero(word)));
        from = (from | 63) + 1;
    }
    return limit;
}

} // namespace

ChangeCounter::ChangeCounter(const CoverageMask& mask, int downsampleSteps, const Color& reference,
                             float tolerance)
    : _width(mask.Width()), _height(mask.Height()), _reference(reference), _tolerance(tolerance) {
    if (downsampleSteps < 0 || downsampleSteps > MaxDownsampleSteps) {
        Log::Warning("ChangeCounter: " + std::to_string(downsampleSteps) +
                     " downsampling steps clamped to 0.." + std::to_string(MaxDownsampleSteps));
    }
    _steps = std::clamp(downsampleSteps, 0, MaxDownsampleSteps);
    if (!std::isfinite(_tolerance) || _tolerance < 0.0f) {
        Log::Warning("ChangeCounter: tolerance " + std::to_string(tolerance) + " replaced by the default");
        _tolerance = DefaultTolerance;
    }

    // Block (bx, by) of side 2^steps is downsampled texel (bx, by): halving with rounding up keeps
    // exactly these blocks, the last row and column possibly partial.
    const int blockSide = 1 << _steps;
    _blocksWide = (_width + blockSide - 1) / blockSide;
    const int blocksHigh = (_height + blockSide - 1) / blockSide;
    const size_t blocks = static_cast<size_t>(_blocksWide) * blocksHigh;
    _blockTexels.assign(blocks, 0);
    _masked.assign(static_cast<size_t>(_width) * _height, 0);
    _byTile = _steps >= PaintTexture::TileShift;
    if (_byTile) {
        _tilesWide = (_width + PaintTexture::TileSize - 1) >> PaintTexture::TileShift;
        const int tilesHigh = (_height + PaintTexture::TileSize - 1) >> PaintTexture::TileShift;
        _tileTexels.assign(static_cast<size_t>(_tilesWide) * tilesHigh, 0);
        _tileSums.assign(_tileTexels.size() * 3, 0);
    }
    // Runs are found a mask word at a time: a texel at a time, a 256 x 256 mask took over 0.1 ms,
    // and counters are made while a level runs.
    const std::vector<uint64_t>& words = mask.Words();
    const size_t width = static_cast<size_t>(_width);
    for (size_t y = 0; y < static_cast<size_t>(_height); ++y) {
        const size_t row = y * width;
        const size_t blockRow = (y >> _steps) * static_cast<size_t>(_blocksWide);
        for (size_t x = FindBit(words, row, row + width, true) - row; x < width;
             x = FindBit(words, row + x, row + width, true) - row) {
            const size_t blockEnd = std::min(width, ((x >> _steps) + 1) << _steps);
            const size_t end = FindBit(words, row + x, row + blockEnd, false) - row;
            std::memset(&_masked[row + x], 1, end - x);
            const uint32_t block = static_cast<uint32_t>(blockRow + (x >> _steps));
            _runs.push_back({static_cast<uint32_t>(row + x), static_cast<uint32_t>(end - x), block});
            _blockTexels[block] += static_cast<uint32_t>(end - x);
            // The run's texels by tile, split where it crosses into the next one.
            const size_t tileRow = (y >> PaintTexture::TileShift) * static_cast<size_t>(_tilesWide);
            for (size_t at = x; _byTile && at < end;) {
                const size_t tileEnd = std::min(end, (at | (PaintTexture::TileSize - 1)) + 1);
                _tileTexels[tileRow + (at >> PaintTexture::TileShift)] += static_cast<uint32_t>(tileEnd - at);
                at = tileEnd;
            }
            x = end;
        }
    }
    for (uint32_t texels : _blockTexels)
        _counted += texels > 0 ? 1 : 0;
    if (_steps > 0) _sums.assign(blocks * 3, 0);
    _reference255[0] = _reference.r * 255.0f;
    _reference255[1] = _reference.g * 255.0f;
    _reference255[2] = _reference.b * 255.0f;
    _tolerance255 = _tolerance * 255.0f; // a texel is its own sum at full resolution
    _differs.assign(blocks, 0);
    _touched.assign(blocks, 0);
}

bool ChangeCounter::SizeMatches(const PaintTexture& texture) {
    if (texture.Width() == _width && texture.Height() == _height) return true;
    Log::Error("ChangeCounter: texture is " + std::to_string(texture.Width()) + " x " +
               std::to_string(texture.Height()) + " but the mask is " + std::to_string(_width) + " x " +
               std::to_string(_height));
    _last = {};
    _seenSerial = 0;
    return false;
}

bool ChangeCounter::BlockDiffers(size_t block) const {
    const uint32_t texels = _blockTexels[block];
    if (texels == 0) return false;
    const float* reference = _reference255;
    const float tolerance = _tolerance255;
    if (_steps == 0) {
        // One texel (the block is the texel): its channels against the reference in single
        // precision.
        const uint8_t* p = &_seen[block * 4];
        float d = std::max(
            {std::fabs(p[0] - reference[0]), std::fabs(p[1] - reference[1]), std::fabs(p[2] - reference[2])});
        return d > tolerance;
    }
    const uint64_t* sum = &_sums[block * 3];
    // Compare sums against the reference scaled by the texel count: no division per block.
    double n = texels;
    double d = 0.0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::fabs(static_cast<double>(sum[c]) - reference[c] * n));
    return d > tolerance * n;
}

size_t ChangeCounter::BlockOfTile(uint32_t tile) const {
    const uint32_t tileX = tile % static_cast<uint32_t>(_tilesWide),
                   tileY = tile / static_cast<uint32_t>(_tilesWide);
    const int shift = _steps - PaintTexture::TileShift;
    return static_cast<size_t>(tileY >> shift) * _blocksWide + (tileX >> shift);
}

void ChangeCounter::SumTile(const uint8_t* pixels, uint32_t tile, uint32_t sum[3]) const {
    const int x0 = static_cast<int>(tile % static_cast<uint32_t>(_tilesWide)) << PaintTexture::TileShift;
    const int y0 = static_cast<int>(tile / static_cast<uint32_t>(_tilesWide)) << PaintTexture::TileShift;
    const int width = std::min(PaintTexture::TileSize, _width - x0);
    const int y1 = std::min(y0 + PaintTexture::TileSize, _height);
    const bool whole = _tileTexels[tile] == static_cast<uint32_t>(width * (y1 - y0));
    // Red and blue share a 32-bit lane, 16 bits each: a tile has at most 256 texels of 255, so
    // neither half overflows. Masked-out texels are cleared by a mask word, not a branch.
    uint32_t rb = 0, g = 0;
    for (int y = y0; y < y1; ++y) {
        const size_t at = static_cast<size_t>(y) * _width + x0;
        const uint8_t* p = pixels + at * 4;
        if (whole) {
            for (int i = 0; i < width; ++i) {
                uint32_t word;
                std::memcpy(&word, p + i * 4, 4);
                rb += word & 0x00ff00ffu;
                g += (word >> 8) & 0xffu;
            }
        } else {
            const uint8_t* masked = &_masked[at];
            for (int i = 0; i < width; ++i) {
                uint32_t word;
                std::memcpy(&word, p + i * 4, 4);
                word &= 0u - static_cast<uint32_t>(masked[i]);
                rb += word & 0x00ff00ffu;
                g += (word >> 8) & 0xffu;
            }
        }
    }
    // Texel bytes are r, g, b, a in memory, so r is a word's low byte.
    static_assert(std::endian::native == std::endian::little);
    sum[0] = rb & 0xffffu;
    sum[1] = g;
    sum[2] = rb >> 16;
}

ChangeCount ChangeCounter::RecountTiles(const PaintTexture& texture) {
    const uint8_t* pixels = texture.Data();
    std::fill(_sums.begin(), _sums.end(), 0);
    for (uint32_t tile = 0; tile < _tileTexels.size(); ++tile) {
        uint32_t* sum = &_tileSums[static_cast<size_t>(tile) * 3];
        if (_tileTexels[tile] == 0) continue;
        SumTile(pixels, tile, sum);
        uint64_t* blockSum = &_sums[BlockOfTile(tile) * 3];
        for (int c = 0; c < 3; ++c)
            blockSum[c] += sum[c];
    }
    ChangeCount count;
    count.counted = _counted;
    for (size_t block = 0; block < _differs.size(); ++block) {
        _differs[block] = BlockDiffers(block) ? 1 : 0;
        count.differing += _differs[block];
    }
    return count;
}

ChangeCount ChangeCounter::Recount(const PaintTexture& texture) {
    if (!SizeMatches(texture)) return _last;
    if (_byTile) {
        _last = RecountTiles(texture);
        _seenSerial = texture.Serial();
        _seenRevision = texture.Revision();
        ++_fullRecounts;
        return _last;
    }
    const uint8_t* pixels = texture.Data();
    // One pass over the masked texels, row by row, sums each block's colour and keeps what it saw;
    // a run never exceeds a block row, so its sums fit in 32 bits.
    _seen.assign(texture.ByteSize(), 0);
    std::fill(_sums.begin(), _sums.end(), 0);
    for (const Run& run : _runs) {
        const size_t at = static_cast<size_t>(run.start) * 4;
        const uint8_t* p = pixels + at;
        std::copy(p, p + static_cast<size_t>(run.length) * 4,
                  _seen.begin() + static_cast<std::ptrdiff_t>(at));
        if (_steps == 0) continue;
        uint32_t r = 0, g = 0, b = 0;
        for (uint32_t i = 0; i < run.length; ++i) {
            r += p[i * 4];
            g += p[i * 4 + 1];
            b += p[i * 4 + 2];
        }
        uint64_t* sum = &_sums[static_cast<size_t>(run.block) * 3];
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
    }
    ChangeCount count;
    count.counted = _counted;
    for (size_t block = 0; block < _differs.size(); ++block) {
        _differs[block] = BlockDiffers(block) ? 1 : 0;
        count.differing += _differs[block];
    }
    _seenSerial = texture.Serial();
    _seenRevision = texture.Revision();
    ++_fullRecounts;
    _last = count;
    return count;
}

ChangeCount ChangeCounter::Update(const PaintTexture& texture) {
    if (!SizeMatches(texture)) return _last;
    if (_seenSerial == texture.Serial() && _seenRevision == texture.Revision()) return _last;
    if (_seenSerial != texture.Serial() || _seenRevision > texture.Revision()) return Recount(texture);
    _changes.clear();
    texture.ChangedTilesSince(_seenRevision, _changes);
    _touchedList.clear();
    if (_byTile)
        UpdateTiles(texture);
    else
        UpdateTexels(texture);
    for (uint32_t block : _touchedList) {
        _touched[block] = 0;
        uint8_t differs = BlockDiffers(block) ? 1 : 0;
        _last.differing = _last.differing - _differs[block] + differs;
        _differs[block] = differs;
    }
    _seenRevision = texture.Revision();
    return _last;
}

void ChangeCounter::MarkTouched(size_t block) {
    if (_touched[block]) return;
    _touched[block] = 1;
    _touchedList.push_back(static_cast<uint32_t>(block));
}

void ChangeCounter::PrefetchTile(const uint8_t* pixels, uint32_t tile) const {
    const int x0 = static_cast<int>(tile % static_cast<uint32_t>(_tilesWide)) << PaintTexture::TileShift;
    const int y0 = static_cast<int>(tile / static_cast<uint32_t>(_tilesWide)) << PaintTexture::TileShift;
    const int width = std::min(PaintTexture::TileSize, _width - x0);
    const int y1 = std::min(y0 + PaintTexture::TileSize, _height);
    const bool whole = _tileTexels[tile] == static_cast<uint32_t>(width * (y1 - y0));
    for (int y = y0; y < y1; ++y) {
        const size_t at = static_cast<size_t>(y) * _width + x0;
        const uint8_t* row = pixels + at * 4;
        __builtin_prefetch(row);
        __builtin_prefetch(row + static_cast<size_t>(width) * 4 - 1); // a row may straddle two lines
        if (!whole) __builtin_prefetch(&_masked[at]);
    }
}

void ChangeCounter::UpdateTiles(const PaintTexture& texture) {
    // Each changed tile is summed afresh; the difference from its last sums moves its block's.
    // The paint of a second is long out of the cache by the count, and a tile's rows lie a
    // texture width apart, so the rows of the tiles ahead are asked for while one is summed.
    const uint8_t* pixels = texture.Data();
    std::erase_if(_changes,
                  [&](uint32_t tile) { return tile >= _tileTexels.size() || _tileTexels[tile] == 0; });
    constexpr size_t Ahead = 2;
    for (size_t i = 0; i < std::min(Ahead, _changes.size()); ++i)
        PrefetchTile(pixels, _changes[i]);
    for (size_t i = 0; i < _changes.size(); ++i) {
        const uint32_t tile = _changes[i];
        if (i + Ahead < _changes.size()) PrefetchTile(pixels, _changes[i + Ahead]);
        uint32_t now[3];
        SumTile(pixels, tile, now);
        uint32_t* seen = &_tileSums[static_cast<size_t>(tile) * 3];
        if (now[0] == seen[0] && now[1] == seen[1] && now[2] == seen[2]) continue;
        const size_t block = BlockOfTile(tile);
        uint64_t* sum = &_sums[block * 3];
        for (int c = 0; c < 3; ++c) {
            sum[c] += static_cast<uint64_t>(now[c]) - static_cast<uint64_t>(seen[c]); // wraps back
            seen[c] = now[c];
        }
        MarkTouched(block);
    }
}

void ChangeCounter::UpdateTexels(const PaintTexture& texture) {
    // Each changed texel moves its block's sums by new minus seen, and becomes seen.
    const uint8_t* pixels = texture.Data();
    uint32_t rgbMask; // alpha is not counted
    const uint8_t maskBytes[4] = {255, 255, 255, 0};
    std::memcpy(&rgbMask, maskBytes, 4);
    for (uint32_t tile : _changes) {
        const TexelRect rect = texture.TileRect(tile);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const size_t row = static_cast<size_t>(y) * _width;
            const size_t blockRow = static_cast<size_t>(y >> _steps) * _blocksWide;
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                const size_t texel = row + x;
                if (!_masked[texel]) continue;
                const uint8_t* now = pixels + texel * 4;
                uint8_t* seen = &_seen[texel * 4];
                uint32_t nowWord, seenWord;
                std::memcpy(&nowWord, now, 4);
                std::memcpy(&seenWord, seen, 4);
                if (((nowWord ^ seenWord) & rgbMask) == 0) continue;
                const size_t block = blockRow + (x >> _steps);
                if (_steps > 0) {
                    uint64_t* sum = &_sums[block * 3];
                    for (int c = 0; c < 3; ++c)
                        sum[c] +=
                            static_cast<uint64_t>(now[c]) - static_cast<uint64_t>(seen[c]); // wraps back
                }
                std::memcpy(seen, now, 4);
                MarkTouched(block);
            }
        }
    }
}

float ChangeCounter::CombinedRatio(std::span<const ChangeCounter* const> counters) {
    ChangeCount total;
    for (const ChangeCounter* counter : counters) {
        if (counter) total += counter->LastCount();
    }
    return total.Ratio();
}

} // namespace Engine
