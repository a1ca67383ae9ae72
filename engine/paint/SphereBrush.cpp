#include "engine/paint/SphereBrush.h"

#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Engine {

namespace {

// A square root without a square root instruction or a division, so that weighing vectorises
// everywhere: an inverse square root from the float's bits, refined by three Newton steps to within
// a few units in the last place. sqrt(0) is 0.
inline float SquareRoot(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5f375a86u - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    const float half = 0.5f * x;
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return x * y;
}

// The falloff with its constants taken once per stamp: 1 up to inner, a smoothstep down to 0 at
// the radius. Selects rather than branches, so that it vectorises.
struct FalloffShape {
    float inner = 0.0f;
    float toUnit = 0.0f; // 1 / (radius - inner), 0 for a hard edge

    explicit FalloffShape(const SphereBrush& brush) {
        inner = std::clamp(brush.hardness, 0.0f, 1.0f) * brush.radius;
        const float soft = brush.radius - inner;
        toUnit = soft > 0.0f ? 1.0f / soft : 0.0f;
    }
    float AtSquared(float distance2) const {
        float t = (SquareRoot(distance2) - inner) * toUnit;
        t = t > 0.0f ? t : 0.0f;
        t = t < 1.0f ? t : 1.0f;
        return 1.0f - t * t * (3.0f - 2.0f * t);
    }
};

// Stamps run portable loops the compiler vectorises for whatever the build targets (SSE2 on x86,
// WebAssembly in the browser), or on x86 processors with AVX2 and FMA the same steps written for
// those, chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_STAMP_AVX2 1
#else
#define VELMORA_STAMP_AVX2 0
#endif
#define STAMP_INLINE inline __attribute__((always_inline))

using Grid = SurfacePointGrid;
constexpr uint32_t Lanes = Grid::BlockColumns;
static_assert(Lanes == 8, "a block's row is one vector of eight 32-bit lanes");
static_assert(PaintTexture::TileSize % Grid::BlockColumns == 0 && PaintTexture::TileSize % Grid::BlockRows == 0,
              "a block lies within one texture tile");

// A block a stamp reads, and whether all of it lies within the hard core (top bit).
constexpr uint32_t WhollyInCore = 1u << 31;

// An upper bound on how far the object's transform stretches any vector: the square root of the
// largest eigenvalue of L^T L, bounded by its largest absolute row sum (exact for a rotation times
// a scale, where L^T L is diagonal).
float LargestStretch(const glm::mat3& linear) {
    const glm::mat3 m = glm::transpose(linear) * linear;
    float largest = 0.0f;
    for (int i = 0; i < 3; ++i)
        largest = std::max(largest, std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i]));
    return std::sqrt(largest) * (1.0f + 1e-5f);
}

// What a stamp reads, found without reading any point.
struct BlocksInReach {
    const std::vector<uint32_t>* blocks; // block indices, WhollyInCore marked
    size_t spanned = 0;                  // cells of the table the query spans
    size_t tested = 0;                   // blocks whose balls were tested
};

// The blocks whose points may lie within the world sphere. The sphere pulled back into object
// space is an ellipsoid centred on the pulled-back centre; along object axis i it reaches
// radius * |row i of the inverse|, and its bounding box is the grid query. A block's ball of radius
// r maps into a ball of at most stretch * r round its centre's image, so blocks wholly beyond the
// sphere are left unread, and blocks wholly within the hard core need no distances (the slack
// covers rounding). With pixels, the rows of the texture the blocks cover are asked for on the way.
BlocksInReach FindBlocks(const Grid& points, const glm::mat3& linear, const glm::mat3& inverse,
                         const Vector3& translation, const Vector3& center, float radius, float inner,
                         const uint8_t* pixels = nullptr, size_t width = 0) {
    static thread_local std::vector<uint32_t> blocks;
    blocks.clear();
    const Vector3 localCenter = inverse * (center - translation);
    Vector3 reach;
    for (int i = 0; i < 3; ++i)
        reach[i] = radius * glm::length(Vector3(inverse[0][i], inverse[1][i], inverse[2][i]));
    const MeshBounds query = MeshBounds::FromCenterExtents(localCenter, reach);

    const float stretch = LargestStretch(linear);
    const Vector3 fromCentre = translation - center;
    const Grid::BlockBalls balls = points.Balls();
    const float l00 = linear[0][0], l01 = linear[0][1], l02 = linear[0][2];
    const float l10 = linear[1][0], l11 = linear[1][1], l12 = linear[1][2];
    const float l20 = linear[2][0], l21 = linear[2][1], l22 = linear[2][2];
    // The ranges first, their balls asked for all at once, then tested: each range's balls would
    // otherwise be waited for in turn.
    static thread_local std::vector<std::pair<uint32_t, uint32_t>> ranges;
    ranges.clear();
    size_t tested = 0;
    const size_t spanned = points.ForEachBlocksNear(query, [&](uint32_t first, uint32_t end) {
        ranges.push_back({first, end});
        tested += end - first;
        for (const float* axis : {balls.x, balls.y, balls.z, balls.radius})
            for (uint32_t b = first; b < end + 15; b += 16)
                __builtin_prefetch(axis + b);
    });
    for (const auto& [first, end] : ranges) {
        // Eight balls at a time, without a branch (the arrays are padded): a flag per ball, 1 in
        // reach, 2 wholly within the hard core.
        for (uint32_t b = first; b < end; b += Lanes) {
            alignas(32) int32_t flags[Lanes];
            for (uint32_t j = 0; j < Lanes; ++j) {
                const float cx = balls.x[b + j], cy = balls.y[b + j], cz = balls.z[b + j];
                const float ox = fromCentre.x + l00 * cx + l10 * cy + l20 * cz;
                const float oy = fromCentre.y + l01 * cx + l11 * cy + l21 * cz;
                const float oz = fromCentre.z + l02 * cx + l12 * cy + l22 * cz;
                const float d2 = ox * ox + oy * oy + oz * oz, spread = stretch * balls.radius[b + j];
                const float beyond = (radius + spread) * (1.0f + 1e-4f);
                float core = (inner - spread) * (1.0f - 1e-4f);
                core = core > 0.0f ? core : -1.0f; // no distance is within a negative reach
                flags[j] = (d2 <= beyond * beyond ? 1 : 0) | (d2 <= core * core && core > 0.0f ? 2 : 0);
            }
            const uint32_t count = std::min(Lanes, end - b);
            for (uint32_t j = 0; j < count; ++j)
                if (flags[j]) blocks.push_back((b + j) | (flags[j] & 2 ? WhollyInCore : 0u));
        }
    }
    if (pixels) {
        const Grid::Block* headers = points.Blocks();
        for (uint32_t entry : blocks) {
            const Grid::Block& block = headers[entry & ~WhollyInCore];
            const uint8_t* texels = pixels + (size_t{block.row} * width + block.column) * 4;
            for (uint32_t r = 0; r < Grid::BlockRows; ++r)
                __builtin_prefetch(texels + r * width * 4, 1);
        }
    }
    return {&blocks, spanned, tested};
}

// Scratch kept between stamps: one byte per texture tile, all zero between stamps.
uint8_t* TileMarks(size_t tiles) {
    static thread_local std::vector<uint8_t> marks;
    if (marks.size() < tiles) marks.resize(tiles, 0);
    return marks.data();
}

// What one stamp needs while it walks its blocks, and what it gathers.
struct StampPass {
    // In.
    const Grid* points;
    const uint32_t* blocks;
    size_t blockCount;
    glm::mat3 linear, perStep;     // perStep: linear times the grid's step
    Vector3 translationFromCentre; // translation - centre
    float radius2;
    FalloffShape falloff;
    float weightScale;
    const Vector3* localSpray; // null: no facing test
    uint32_t targetRb, targetGa;
    uint8_t* pixels;
    size_t width;
    uint8_t* tileMark;
    uint32_t tilesWide;
    // Out.
    size_t painted = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;

    // A block painted texels in the columns and rows of these bits: the dirty rectangle grows
    // round them and the block's tile is marked.
    STAMP_INLINE void Painted(const Grid::Block& block, uint32_t columnBits, uint32_t rowBits) {
        minX = std::min(minX, block.column + __builtin_ctz(columnBits));
        maxX = std::max(maxX, block.column + 31 - __builtin_clz(columnBits));
        minY = std::min(minY, block.row + __builtin_ctz(rowBits));
        maxY = std::max(maxY, block.row + 31 - __builtin_clz(rowBits));
        tileMark[(block.row >> PaintTexture::TileShift) * size_t{tilesWide} +
                 (block.column >> PaintTexture::TileShift)] = 1;
    }
};

// How many blocks ahead a stamp asks for a block's points and normals.
constexpr size_t FetchAhead = 4;

STAMP_INLINE void FetchBlock(const Grid& points, uint32_t entry, bool normals) {
    const uint32_t block = entry & ~WhollyInCore;
    const char* offsets = reinterpret_cast<const char*>(points.BlockOffsets(block));
    if (!(entry & WhollyInCore))
        for (size_t at = 0; at < Grid::BytesPerBlockPoints; at += 64)
            __builtin_prefetch(offsets + at);
    if (normals) {
        const char* packed = reinterpret_cast<const char*>(points.BlockNormals(block));
        for (size_t at = 0; at < Grid::BytesPerBlockNormals; at += 64)
            __builtin_prefetch(packed + at);
    }
}

// Weights in 1/256ths of one block row's eight points: strength * falloff inside the sphere, 0
// outside. No branch, square root instruction or division per point, so the compiler vectorises
// it.
STAMP_INLINE void WeighRow(const uint16_t* __restrict x, const uint16_t* __restrict y,
                           const uint16_t* __restrict z, const glm::mat3& perStep, const Vector3& origin,
                           float radius2, const FalloffShape& falloff, float weightScale,
                           uint32_t* __restrict out) {
    const float m00 = perStep[0][0], m01 = perStep[0][1], m02 = perStep[0][2];
    const float m10 = perStep[1][0], m11 = perStep[1][1], m12 = perStep[1][2];
    const float m20 = perStep[2][0], m21 = perStep[2][1], m22 = perStep[2][2];
    for (uint32_t i = 0; i < Lanes; ++i) {
        const float qx = x[i], qy = y[i], qz = z[i];
        const float ox = origin.x + m00 * qx + m10 * qy + m20 * qz;
        const float oy = origin.y + m01 * qx + m11 * qy + m21 * qz;
        const float oz = origin.z + m02 * qx + m12 * qy + m22 * qz;
        const float distance2 = ox * ox + oy * oy + oz * oz;
        // A select on floats (0 falls to a weight of 0) keeps the loop one the compiler vectorises.
        const float inside = distance2 <= radius2 ? 1.0f : 0.0f;
        const float f = falloff.AtSquared(distance2) * inside;
        out[i] = static_cast<uint32_t>(static_cast<int>(weightScale * f + 0.5f));
    }
}

// Zeroes the weights of points whose surface does not face the spray.
STAMP_INLINE void FaceRow(const uint32_t* __restrict normals, const Vector3& spray, uint32_t* __restrict out) {
    for (uint32_t i = 0; i < Lanes; ++i) {
        // SurfacePointGrid::UnnormalisedNormal written out (the same operations), so that it
        // vectorises.
        const uint32_t packed = normals[i];
        float px = static_cast<float>(static_cast<int>(packed & 0xffffu)) * (2.0f / 65535.0f) - 1.0f;
        float py = static_cast<float>(static_cast<int>(packed >> 16)) * (2.0f / 65535.0f) - 1.0f;
        const float ax = std::fabs(px), ay = std::fabs(py);
        const float nz = 1.0f - ax - ay;
        const float fx = (1.0f - ay) * (px >= 0.0f ? 1.0f : -1.0f);
        const float fy = (1.0f - ax) * (py >= 0.0f ? 1.0f : -1.0f);
        px = nz < 0.0f ? fx : px;
        py = nz < 0.0f ? fy : py;
        const float facing = px * spray.x + py * spray.y + nz * spray.z;
        out[i] = facing < 0.0f ? out[i] : 0u;
    }
}

// Blends count texels side by side towards the target. Two channels per 32-bit lane pair, weight
// in 1/256ths: no lane can overflow, since 255 * 256 + 128 < 65536; a full weight gives the colour
// exactly, none leaves the texel as it is.
void Blend(uint8_t* __restrict rgba, const uint32_t* __restrict weights, uint32_t count, uint32_t targetRb,
           uint32_t targetGa) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = weights[i], keep = 256 - w;
        uint32_t dst;
        std::memcpy(&dst, rgba + i * 4, 4);
        const uint32_t rb = ((targetRb * w + (dst & 0x00ff00ffu) * keep + 0x00800080u) >> 8) & 0x00ff00ffu;
        const uint32_t ga =
            ((targetGa * w + ((dst >> 8) & 0x00ff00ffu) * keep + 0x00800080u) >> 8) & 0x00ff00ffu;
        const uint32_t out = rb | (ga << 8);
        std::memcpy(rgba + i * 4, &out, 4);
    }
}

// A block row at a time: eight weights, then the stretch from the first painted texel to the last
// blended (uncovered and unpainted texels within it have a weight of 0 and stay as they are).
void StampPortable(StampPass& pass) {
    const Grid& points = *pass.points;
    const Grid::Block* headers = points.Blocks();
    const bool facingTest = pass.localSpray != nullptr;
    const Vector3 spray = facingTest ? *pass.localSpray : Vector3(0.0f);
    const uint32_t fullWeight = static_cast<uint32_t>(pass.weightScale + 0.5f);
    const size_t rowBytes = pass.width * 4;
    size_t painted = 0;
    for (size_t k = 0; k < std::min(FetchAhead, pass.blockCount); ++k)
        FetchBlock(points, pass.blocks[k], facingTest);
    for (size_t k = 0; k < pass.blockCount; ++k) {
        if (k + FetchAhead < pass.blockCount) FetchBlock(points, pass.blocks[k + FetchAhead], facingTest);
        const uint32_t entry = pass.blocks[k], b = entry & ~WhollyInCore;
        const Grid::Block& block = headers[b];
        const Vector3 origin = pass.linear * block.base + pass.translationFromCentre;
        const uint16_t* offsets = points.BlockOffsets(b);
        const uint32_t* normals = points.BlockNormals(b);
        uint8_t* texels = pass.pixels + (size_t{block.row} * pass.width + block.column) * 4;
        uint32_t columnBits = 0, rowBits = 0;
        for (uint32_t r = 0; r < Grid::BlockRows; ++r) {
            const uint32_t covered = block.covered[r];
            if (!covered) continue;
            alignas(32) uint32_t weights[Lanes];
            const uint32_t at = r * Lanes;
            if (entry & WhollyInCore) {
                for (uint32_t i = 0; i < Lanes; ++i)
                    weights[i] = fullWeight;
            } else {
                WeighRow(offsets + at, offsets + Grid::BlockSlots + at, offsets + 2 * Grid::BlockSlots + at,
                         pass.perStep, origin, pass.radius2, pass.falloff, pass.weightScale, weights);
            }
            if (facingTest) FaceRow(normals + at, spray, weights);
            uint32_t bits = 0;
            for (uint32_t i = 0; i < Lanes; ++i) {
                weights[i] = covered >> i & 1u ? weights[i] : 0u;
                bits |= (weights[i] != 0 ? 1u : 0u) << i;
            }
            if (!bits) continue;
            const uint32_t first = static_cast<uint32_t>(__builtin_ctz(bits)),
                           last = 31u - static_cast<uint32_t>(__builtin_clz(bits));
            Blend(texels + r * rowBytes + first * 4, weights + first, last - first + 1, pass.targetRb,
                  pass.targetGa);
            painted += static_cast<size_t>(__builtin_popcount(bits));
            columnBits |= bits;
            rowBits |= 1u << r;
        }
        if (rowBits) pass.Painted(block, columnBits, rowBits);
    }
    pass.painted = painted;
}

#if VELMORA_STAMP_AVX2
#define STAMP_AVX2 __attribute__((target("avx2,fma,bmi,popcnt")))

// The same stamp with a block row in one vector: eight points weighed, and their texels blended
// with masked loads and stores, so that nothing but the painted texels is touched.
STAMP_AVX2 void StampAvx2(StampPass& pass) {
    const Grid& points = *pass.points;
    const Grid::Block* headers = points.Blocks();
    const size_t rowBytes = pass.width * 4;
    size_t painted = 0;

    const glm::mat3& m = pass.perStep;
    const __m256 m00 = _mm256_set1_ps(m[0][0]), m01 = _mm256_set1_ps(m[0][1]), m02 = _mm256_set1_ps(m[0][2]);
    const __m256 m10 = _mm256_set1_ps(m[1][0]), m11 = _mm256_set1_ps(m[1][1]), m12 = _mm256_set1_ps(m[1][2]);
    const __m256 m20 = _mm256_set1_ps(m[2][0]), m21 = _mm256_set1_ps(m[2][1]), m22 = _mm256_set1_ps(m[2][2]);
    const __m256 radius2 = _mm256_set1_ps(pass.radius2);
    const __m256 toUnit = _mm256_set1_ps(pass.falloff.toUnit);
    const __m256 innerToUnit = _mm256_set1_ps(pass.falloff.inner * pass.falloff.toUnit);
    const __m256 scale = _mm256_set1_ps(pass.weightScale);
    const __m256i fullWeight = _mm256_set1_epi32(static_cast<int>(pass.weightScale + 0.5f));
    const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f);
    const __m256 two = _mm256_set1_ps(2.0f), three = _mm256_set1_ps(3.0f);
    const __m256 toSigned = _mm256_set1_ps(2.0f / 65535.0f), minusOne = _mm256_set1_ps(-1.0f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const bool facingTest = pass.localSpray != nullptr;
    const Vector3 spray = facingTest ? *pass.localSpray : Vector3(0.0f);
    const __m256 s0 = _mm256_set1_ps(spray.x), s1 = _mm256_set1_ps(spray.y), s2 = _mm256_set1_ps(spray.z);
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    // Two channels per 32-bit lane pair, as Blend.
    const __m256i evenBytes = _mm256_set1_epi32(0x00ff00ff),
                  oddBytes = _mm256_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m256i full = _mm256_set1_epi32(256), rounding = _mm256_set1_epi32(0x00800080);
    const __m256i targetRb = _mm256_set1_epi32(static_cast<int>(pass.targetRb));
    const __m256i targetGa = _mm256_set1_epi32(static_cast<int>(pass.targetGa));

    for (size_t k = 0; k < std::min(FetchAhead, pass.blockCount); ++k)
        FetchBlock(points, pass.blocks[k], facingTest);
    for (size_t k = 0; k < pass.blockCount; ++k) {
        if (k + FetchAhead < pass.blockCount) FetchBlock(points, pass.blocks[k + FetchAhead], facingTest);
        const uint32_t entry = pass.blocks[k], b = entry & ~WhollyInCore;
        const bool wholeCore = (entry & WhollyInCore) != 0;
        const Grid::Block& block = headers[b];
        const Vector3 origin = pass.linear * block.base + pass.translationFromCentre;
        const __m256 o0 = _mm256_set1_ps(origin.x), o1 = _mm256_set1_ps(origin.y), o2 = _mm256_set1_ps(origin.z);
        const uint16_t* offsets = points.BlockOffsets(b);
        const uint32_t* normals = points.BlockNormals(b);
        uint8_t* texels = pass.pixels + (size_t{block.row} * pass.width + block.column) * 4;
        // The block's rows step by step side by side rather than one after the other: each row's
        // chain of dependent steps is long, and interleaved they overlap.
        constexpr uint32_t Rows = Grid::BlockRows;
        __m256 keep[Rows];
        __m256i w[Rows];
        for (uint32_t r = 0; r < Rows; ++r) {
            keep[r] = _mm256_castsi256_ps(_mm256_cmpeq_epi32(
                _mm256_and_si256(_mm256_set1_epi32(static_cast<int>(block.covered[r])), laneBits), laneBits));
            w[r] = fullWeight;
        }
        if (!wholeCore) {
            constexpr uint32_t Axis = Grid::BlockSlots / Lanes; // vectors from one axis to the next
            const __m128i* axes = reinterpret_cast<const __m128i*>(offsets);
            __m256 d2[Rows];
            for (uint32_t r = 0; r < Rows; ++r) {
                const __m256 qx = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(axes + r)));
                const __m256 qy = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(axes + Axis + r)));
                const __m256 qz = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(axes + 2 * Axis + r)));
                const __m256 ox =
                    _mm256_fmadd_ps(m20, qz, _mm256_fmadd_ps(m10, qy, _mm256_fmadd_ps(m00, qx, o0)));
                const __m256 oy =
                    _mm256_fmadd_ps(m21, qz, _mm256_fmadd_ps(m11, qy, _mm256_fmadd_ps(m01, qx, o1)));
                const __m256 oz =
                    _mm256_fmadd_ps(m22, qz, _mm256_fmadd_ps(m12, qy, _mm256_fmadd_ps(m02, qx, o2)));
                d2[r] = _mm256_fmadd_ps(oz, oz, _mm256_fmadd_ps(oy, oy, _mm256_mul_ps(ox, ox)));
            }
            for (uint32_t r = 0; r < Rows; ++r) {
                keep[r] = _mm256_and_ps(keep[r], _mm256_cmp_ps(d2[r], radius2, _CMP_LE_OQ));
                // FalloffShape::AtSquared with the instruction's square root.
                __m256 t = _mm256_fmsub_ps(_mm256_sqrt_ps(d2[r]), toUnit, innerToUnit);
                t = _mm256_min_ps(_mm256_max_ps(t, zero), one);
                const __m256 falloff =
                    _mm256_fnmadd_ps(_mm256_mul_ps(t, t), _mm256_fnmadd_ps(two, t, three), one);
                w[r] = _mm256_cvttps_epi32(_mm256_fmadd_ps(scale, falloff, half));
            }
        }
        if (facingTest) {
            for (uint32_t r = 0; r < Rows; ++r) {
                const __m256i packed =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(normals + r * Lanes));
                __m256 px =
                    _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_and_si256(packed, low16)), toSigned, minusOne);
                __m256 py =
                    _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(packed, 16)), toSigned, minusOne);
                const __m256 ax = _mm256_and_ps(px, magnitude), ay = _mm256_and_ps(py, magnitude);
                const __m256 nz = _mm256_sub_ps(_mm256_sub_ps(one, ax), ay);
                const __m256 fx =
                    _mm256_mul_ps(_mm256_sub_ps(one, ay),
                                  _mm256_blendv_ps(minusOne, one, _mm256_cmp_ps(px, zero, _CMP_GE_OQ)));
                const __m256 fy =
                    _mm256_mul_ps(_mm256_sub_ps(one, ax),
                                  _mm256_blendv_ps(minusOne, one, _mm256_cmp_ps(py, zero, _CMP_GE_OQ)));
                const __m256 folded = _mm256_cmp_ps(nz, zero, _CMP_LT_OQ);
                px = _mm256_blendv_ps(px, fx, folded);
                py = _mm256_blendv_ps(py, fy, folded);
                const __m256 facing = _mm256_fmadd_ps(nz, s2, _mm256_fmadd_ps(py, s1, _mm256_mul_ps(px, s0)));
                keep[r] = _mm256_and_ps(keep[r], _mm256_cmp_ps(facing, zero, _CMP_LT_OQ));
            }
        }
        uint32_t columnBits = 0, rowBits = 0;
        for (uint32_t r = 0; r < Rows; ++r) {
            const __m256i weight = _mm256_and_si256(w[r], _mm256_castps_si256(keep[r]));
            // Lanes with a weight of 0 are neither read nor written.
            const __m256i paints = _mm256_cmpgt_epi32(weight, _mm256_setzero_si256());
            const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(paints)));
            int* row = reinterpret_cast<int*>(texels + r * rowBytes);
            const __m256i dst = _mm256_maskload_epi32(row, paints);
            const __m256i kept = _mm256_sub_epi32(full, weight);
            const __m256i rb = _mm256_and_si256(
                _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(targetRb, weight),
                                                                    _mm256_mullo_epi32(_mm256_and_si256(dst, evenBytes), kept)),
                                                   rounding),
                                  8),
                evenBytes);
            const __m256i ga = _mm256_and_si256(
                _mm256_add_epi32(
                    _mm256_add_epi32(_mm256_mullo_epi32(targetGa, weight),
                                     _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(dst, 8), evenBytes), kept)),
                    rounding),
                oddBytes);
            _mm256_maskstore_epi32(row, paints, _mm256_or_si256(rb, ga));
            painted += static_cast<size_t>(__builtin_popcount(bits));
            columnBits |= bits;
            rowBits |= static_cast<uint32_t>(bits != 0) << r;
        }
        if (rowBits) pass.Painted(block, columnBits, rowBits);
    }
    pass.painted = painted;
}
#endif

bool WideKernelAvailable() {
#if VELMORA_STAMP_AVX2
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                                  __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
    return available;
#else
    return false;
#endif
}

std::atomic<bool> portableOnly{false};

void RunStamp(StampPass& pass) {
#if VELMORA_STAMP_AVX2
    if (!portableOnly.load(std::memory_order_relaxed) && WideKernelAvailable()) return StampAvx2(pass);
#endif
    StampPortable(pass);
}

} // namespace

void SphereBrush::UseKernel(Kernel kernel) {
    portableOnly.store(kernel == Kernel::Portable, std::memory_order_relaxed);
}

SphereBrush::Kernel SphereBrush::ActiveKernel() {
    return !portableOnly.load(std::memory_order_relaxed) && WideKernelAvailable() ? Kernel::Widest
                                                                                  : Kernel::Portable;
}

float SphereBrush::Falloff(float distance) const {
    if (!(distance <= radius)) return 0.0f;
    float inner = std::clamp(hardness, 0.0f, 1.0f) * radius;
    if (distance <= inner) return 1.0f;
    float t = (distance - inner) / (radius - inner);
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

float SphereBrush::FalloffSquared(float distance2) const {
    if (!(distance2 <= radius * radius)) return 0.0f;
    return FalloffShape(*this).AtSquared(distance2);
}

SphereBrush::Footprint SphereBrush::Reach(const MeshBake& bake, const Matrix4& objectToWorld) const {
    Footprint footprint;
    const glm::mat3 linear(objectToWorld);
    const float det = glm::determinant(linear);
    if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(det) || det == 0.0f) return footprint;
    const Grid& points = bake.Points();
    const BlocksInReach reach = FindBlocks(points, linear, glm::inverse(linear), Vector3(objectToWorld[3]),
                                           center, radius, FalloffShape(*this).inner);
    const bool facingTest = sprayDirection != Vector3(0.0f);
    footprint.cells = reach.spanned;
    footprint.tested = reach.tested;
    footprint.blocks = reach.blocks->size();
    size_t measured = 0;
    for (uint32_t entry : *reach.blocks) {
        const Grid::Block& block = points.Blocks()[entry & ~WhollyInCore];
        for (uint8_t covered : block.covered)
            footprint.records += static_cast<size_t>(__builtin_popcount(covered));
        if (!(entry & WhollyInCore)) ++measured;
    }
    footprint.bytes = reach.spanned * Grid::BytesPerCell + reach.tested * Grid::BytesPerBlockBall +
                      footprint.blocks * (Grid::BytesPerBlockHeader + (facingTest ? Grid::BytesPerBlockNormals : 0)) +
                      measured * Grid::BytesPerBlockPoints;
    return footprint;
}

size_t SphereBrush::Paint(PaintTexture& texture, const MeshBake& bake, const Matrix4& objectToWorld) const {
    if (texture.Width() != bake.Width() || texture.Height() != bake.Height()) {
        Log::Error("SphereBrush: texture is " + std::to_string(texture.Width()) + " x " +
                   std::to_string(texture.Height()) + " but the bake is " + std::to_string(bake.Width()) +
                   " x " + std::to_string(bake.Height()));
        return 0;
    }
    float strength = std::clamp(opacity, 0.0f, 1.0f);
    if (!(radius > 0.0f) || !std::isfinite(radius) || !(strength > 0.0f) || bake.CoveredTexels() == 0)
        return 0;

    glm::mat3 linear(objectToWorld);
    Vector3 translation(objectToWorld[3]);
    // Flat or not invertible, whatever the object's size: the volume against its axes' lengths.
    float det = glm::determinant(linear);
    float axes = glm::length(linear[0]) * glm::length(linear[1]) * glm::length(linear[2]);
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-6f * axes)) {
        Log::Warning("SphereBrush: the object's transform is degenerate; nothing painted");
        return 0;
    }
    glm::mat3 inverse = glm::inverse(linear);

    const std::array<uint8_t, 4> rgba8 = PaintTexture::ToRgba8(color);
    uint32_t target;
    std::memcpy(&target, rgba8.data(), 4);
    const Grid& points = bake.Points();
    const uint32_t tilesWide = static_cast<uint32_t>(texture.TilesWide());
    // Painted blocks mark their tiles in a byte map, read back once per stamp over the dirty
    // rectangle's tiles.
    uint8_t* tileMark =
        TileMarks(static_cast<size_t>(tilesWide) *
                  ((texture.Height() + PaintTexture::TileSize - 1) >> PaintTexture::TileShift));
    const FalloffShape falloff(*this);
    uint8_t* pixels = texture.MutableData();
    const size_t width = static_cast<size_t>(texture.Width());
    const BlocksInReach reach =
        FindBlocks(points, linear, inverse, translation, center, radius, falloff.inner, pixels, width);

    // The world normal is inverse-transpose * n, and dot(inverse^T n, d) = dot(n, inverse d): the
    // facing test runs in object space against one pulled-back direction.
    const Vector3 localSpray = inverse * sprayDirection;

    StampPass pass{&points,
                   reach.blocks->data(),
                   reach.blocks->size(),
                   linear,
                   linear * points.Step(),
                   translation - center,
                   radius * radius,
                   falloff,
                   strength * 256.0f,
                   sprayDirection != Vector3(0.0f) ? &localSpray : nullptr,
                   target & 0x00ff00ffu,
                   (target >> 8) & 0x00ff00ffu,
                   pixels,
                   width,
                   tileMark,
                   tilesWide};
    RunStamp(pass);
    if (pass.painted == 0) return 0;
    // The tiles it paints, for readers that follow changes tile by tile (change counters).
    static thread_local std::vector<uint32_t> tiles;
    tiles.clear();
    for (int ty = pass.minY >> PaintTexture::TileShift; ty <= pass.maxY >> PaintTexture::TileShift; ++ty) {
        for (int tx = pass.minX >> PaintTexture::TileShift; tx <= pass.maxX >> PaintTexture::TileShift; ++tx) {
            const size_t tile = static_cast<size_t>(ty) * tilesWide + tx;
            if (tileMark[tile]) {
                tiles.push_back(static_cast<uint32_t>(tile));
                tileMark[tile] = 0;
            }
        }
    }
    texture.MarkDirty({pass.minX, pass.minY, pass.maxX - pass.minX + 1, pass.maxY - pass.minY + 1}, tiles);
    return pass.painted;
}

} // namespace Engine
