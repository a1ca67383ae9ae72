#pragma once
// One bit per texel: which texels of a texture belong to a surface (a bake's coverage) or to a
// region of interest (a change counter's mask). Same texel order as PaintTexture.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class PaintTexture;

class CoverageMask {
public:
    CoverageMask() = default;
    /// All clear. A negative size is treated as empty.
    CoverageMask(int width, int height);

    /// Covered where the texel's channel (0 r, 1 g, 2 b, 3 a) is at least threshold.
    static CoverageMask FromTexture(const PaintTexture& texture, int channel = 3, float threshold = 0.5f);

    int Width() const { return _width; }
    int Height() const { return _height; }
    size_t TexelCount() const { return static_cast<size_t>(_width) * static_cast<size_t>(_height); }

    bool IsCovered(size_t index) const { return (_words[index >> 6] >> (index & 63)) & 1u; }
    bool IsCovered(int x, int y) const { return IsCovered(static_cast<size_t>(y) * _width + x); }
    void Set(size_t index, bool covered = true) {
        uint64_t bit = uint64_t{1} << (index & 63);
        _words[index >> 6] = covered ? (_words[index >> 6] | bit) : (_words[index >> 6] & ~bit);
    }
    void Set(int x, int y, bool covered = true) { Set(static_cast<size_t>(y) * _width + x, covered); }

    size_t CoveredCount() const;
    size_t ByteSize() const { return _words.size() * sizeof(uint64_t); }
    const std::vector<uint64_t>& Words() const { return _words; }

    bool operator==(const CoverageMask&) const = default;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint64_t> _words;
};

} // namespace Engine
