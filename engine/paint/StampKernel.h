#pragma once
// What SphereBrush hands its stamp kernels, and the kernels themselves. A kernel is the one body in
// StampKernelBody.h compiled for an instruction set, each in its own file with its own compiler
// flags (StampPortable.cpp, StampAvx2.cpp, StampAvx512.cpp, StampSimd128.cpp); SphereBrush picks one
// at run time. Everything here is plain data, so that the kernel files call no inline function
// another file may have compiled for another instruction set.
#include <climits>
#include <cstddef>
#include <cstdint>

namespace Engine::Stamp {

/// A block a stamp reads, and whether all of it lies within the hard core (top bit).
constexpr uint32_t WhollyInCore = 1u << 31;

/// Blocks [first, end) of the grid.
struct BlockRange {
    uint32_t first, end;
};

/// The blocks' balls and the stamp's sphere as the ball test needs them: a block's ball of radius
/// r maps into a ball of at most stretch * r round its centre's image, linear * centre +
/// fromCentre (linear column by column).
struct BallTest {
    const float *x, *y, *z, *radius; // padded by a vector past the last block
    float linear[9];
    float fromCentre[3];
    float stretch, sphereRadius, inner;
};

/// A stamp's rectangle and count, block by block.
struct StampResult {
    size_t painted = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
};

/// One stamp over its blocks. Offsets are from the stamp's centre in world lengths: a block's
/// points lie at origin(base) + perStep * q, where origin(base) = baseToOffset * base +
/// originOffset (diagonal only when rightAngles). Matrices column by column.
struct StampPass {
    // The grid.
    const void* headers;     // SurfacePointGrid::Block per block
    const uint16_t* offsets; // 3 * 32 per block
    const uint32_t* normals; // 32 per block
    // The blocks to stamp, WhollyInCore marked.
    const uint32_t* blocks;
    size_t blockCount;
    // Where points lie.
    bool rightAngles;
    float baseToOffset[9];
    float originOffset[3];
    float perStep[9];
    // The weight: 0 beyond radius2, else weightScale * (1 - smoothstep) of t = max(0, distance *
    // toUnit - inner * toUnit).
    float radius2;
    float toUnit, innerToUnit;
    float weightScale;
    // The facing test, in object space: points whose normal n has dot(n, localSpray) >= 0 are left.
    bool facingTest;
    float localSpray[3];
    // The texture and its target colour, two channels per 32-bit lane pair.
    uint32_t targetRb, targetGa;
    uint8_t* pixels;
    size_t width;
    // A byte per texture tile; painted blocks set their tile's.
    uint8_t* tileMark;
    uint32_t tilesWide;
    // Scratch of blockCount entries each, for kernels that take the rectangle and the tiles after
    // the blocks: the slots each block painted (0: none) and its corner, column | row << 16.
    uint32_t* paintedSlots;
    uint32_t* corners;
    // Out.
    StampResult result;
};

/// A kernel: the ball test, writing the blocks of the ranges whose balls reach the sphere to out
/// (room for all and a vector more) and returning how many, and the stamp.
struct Kernel {
    size_t (*testBalls)(const BallTest& test, const BlockRange* ranges, size_t rangeCount, uint32_t* out);
    void (*stamp)(StampPass& pass);
};

extern const Kernel Portable;
#if VELMORA_STAMP_X86_64
extern const Kernel Avx2;
extern const Kernel Avx512;
#endif
#if VELMORA_STAMP_SIMD128
extern const Kernel Simd128;
#endif

} // namespace Engine::Stamp
