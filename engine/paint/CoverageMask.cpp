/*
 * Packs texel coverage into 64-bit words, row by row, and can fill them by thresholding one
 * texture channel.
 */
#include "engine/paint/CoverageMask.h"

#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Engine {

CoverageMask::CoverageMask(int width, int height) {
    // Both dimensions stay 0 here, so a negative size never reaches the size_t casts in
    // TexelCount().
    if (width <= 0 || height <= 0) return;
    _width = width;
    _height = height;
    // Rounds up to whole words: 65 texels take (65 + 63) / 64 = 2.
    _words.assign((TexelCount() + 63) / 64, 0);
}

CoverageMask CoverageMask::FromTexture(const PaintTexture& texture, int channel, float threshold) {
    if (channel < 0 || channel > 3) {
        Log::Error("CoverageMask: channel " + std::to_string(channel) + " is not 0..3");
        return {};
    }
    CoverageMask mask(texture.Width(), texture.Height());
    // Compare in bytes so the result matches what the texture stores, without rounding doubts.
    int limit = static_cast<int>(std::ceil(std::clamp(threshold, 0.0f, 1.0f) * 255.0f - 1e-4f));
    const uint8_t* data = texture.Data();
    for (size_t i = 0; i < mask.TexelCount(); ++i) {
        // Threshold 0.5 gives limit ceil(127.4999) = 128, so byte 127 stays clear; threshold 0
        // covers every texel.
        if (data[i * 4 + channel] >= limit) mask.Set(i);
    }
    return mask;
}

size_t CoverageMask::CoveredCount() const {
    size_t count = 0;
    for (uint64_t word : _words)
        count += static_cast<size_t>(std::popcount(word));
    return count;
}

} // namespace Engine
