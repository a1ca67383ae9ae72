#include "engine/paint/ChangeCounter.h"

#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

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
    const int blocksWide = (_width + blockSide - 1) / blockSide;
    const int blocksHigh = (_height + blockSide - 1) / blockSide;
    _blockTexels.assign(static_cast<size_t>(blocksWide) * blocksHigh, 0);
    for (int y = 0; y < _height; ++y) {
        size_t row = static_cast<size_t>(y) * _width;
        size_t blockRow = static_cast<size_t>(y >> _steps) * blocksWide;
        int x = 0;
        while (x < _width) {
            if (!mask.IsCovered(row + x)) {
                ++x;
                continue;
            }
            int blockEnd = std::min(_width, ((x >> _steps) + 1) << _steps);
            int end = x;
            while (end < blockEnd && mask.IsCovered(row + end))
                ++end;
            uint32_t block = static_cast<uint32_t>(blockRow + (x >> _steps));
            _runs.push_back({static_cast<uint32_t>(row + x), static_cast<uint32_t>(end - x), block});
            _blockTexels[block] += static_cast<uint32_t>(end - x);
            x = end;
        }
    }
    for (uint32_t texels : _blockTexels)
        _counted += texels > 0 ? 1 : 0;
    if (_steps > 0) _sums.assign(_blockTexels.size() * 3, 0);
}

ChangeCount ChangeCounter::Recount(const PaintTexture& texture) {
    if (texture.Width() != _width || texture.Height() != _height) {
        Log::Error("ChangeCounter: texture is " + std::to_string(texture.Width()) + " x " +
                   std::to_string(texture.Height()) + " but the mask is " + std::to_string(_width) + " x " +
                   std::to_string(_height));
        _last = {};
        return _last;
    }
    const uint8_t* pixels = texture.Data();
    const float reference[3] = {_reference.r * 255.0f, _reference.g * 255.0f, _reference.b * 255.0f};
    const float tolerance = _tolerance * 255.0f;
    ChangeCount count;
    count.counted = _counted;

    if (_steps == 0) {
        for (const Run& run : _runs) {
            const uint8_t* p = pixels + static_cast<size_t>(run.start) * 4;
            for (uint32_t i = 0; i < run.length; ++i, p += 4) {
                float d = std::max({std::fabs(p[0] - reference[0]), std::fabs(p[1] - reference[1]),
                                    std::fabs(p[2] - reference[2])});
                count.differing += d > tolerance ? 1 : 0;
            }
        }
    } else {
        // One pass over the masked texels sums each block's colour; a run never exceeds a block row,
        // so its sums fit in 32 bits.
        std::fill(_sums.begin(), _sums.end(), 0);
        for (const Run& run : _runs) {
            const uint8_t* p = pixels + static_cast<size_t>(run.start) * 4;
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
        for (size_t block = 0; block < _blockTexels.size(); ++block) {
            uint32_t texels = _blockTexels[block];
            if (texels == 0) continue;
            // Compare sums against the reference scaled by the texel count: no division per block.
            double n = texels;
            const uint64_t* sum = &_sums[block * 3];
            double d = 0.0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::fabs(static_cast<double>(sum[c]) - reference[c] * n));
            count.differing += d > tolerance * n ? 1 : 0;
        }
    }
    _last = count;
    return count;
}

float ChangeCounter::CombinedRatio(std::span<const ChangeCounter* const> counters) {
    ChangeCount total;
    for (const ChangeCounter* counter : counters) {
        if (counter) total += counter->LastCount();
    }
    return total.Ratio();
}

} // namespace Engine
