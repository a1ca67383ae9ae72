#include "engine/paint/SphereBrush.h"

#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <array>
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
// WebAssembly in the browser), or on x86 processors with AVX2 and FMA, or AVX-512, the same steps
// written for those, chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_STAMP_AVX2 1
#else
#define VELMORA_STAMP_AVX2 0
#endif
#define STAMP_INLINE inline __attribute__((always_inline))
#define STAMP_AVX2 __attribute__((target("avx2,fma,bmi,popcnt")))
#define STAMP_AVX512                                                                                         \
    __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx512cd,avx2,fma,bmi,popcnt")))

// What the processor can run.
bool Avx2Available() {
#if VELMORA_STAMP_AVX2
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                                  __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
    return available;
#else
    return false;
#endif
}

bool Avx512Available() {
#if VELMORA_STAMP_AVX2
    static const bool available = Avx2Available() && __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd");
    return available;
#else
    return false;
#endif
}

// The widest kernel stamps may run.
std::atomic<SphereBrush::Kernel> widestAllowed{SphereBrush::Kernel::Avx512};

using Grid = SurfacePointGrid;
constexpr uint32_t Lanes = Grid::BlockColumns;
static_assert(Lanes == 8, "a block's row is one vector of eight 32-bit lanes");
static_assert(PaintTexture::TileSize % Grid::BlockColumns == 0 &&
                  PaintTexture::TileSize % Grid::BlockRows == 0,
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

// Blocks [first, end) of the grid.
using BlockRange = std::pair<uint32_t, uint32_t>;

// Whether balls round blocks reach into the world sphere, and whether they lie wholly within its
// hard core: a block's ball of radius r maps into a ball of at most stretch * r round its centre's
// image (the slack covers rounding).
struct BallTest {
    Grid::BlockBalls balls;
    glm::mat3 linear;
    Vector3 fromCentre;
    float stretch, radius, inner;
};

// Writes the blocks of the ranges whose balls are in reach to out (which has room for all of them
// and a vector more), WhollyInCore marked; returns how many. The ranges come in one call, so that
// the transform's constants are set up once per stamp. Eight balls at a time, without a branch
// (the arrays are padded): every ball is written out and kept by counting it only if in reach,
// since whether it is would mispredict often.
size_t TestBalls(const BallTest& test, const BlockRange* ranges, size_t rangeCount, uint32_t* out) {
    const Grid::BlockBalls& balls = test.balls;
    const float* l = &test.linear[0][0]; // column by column
    size_t count = 0;
    for (size_t range = 0; range < rangeCount; ++range) {
        const auto [first, end] = ranges[range];
        for (uint32_t b = first; b < end; b += Lanes) {
            alignas(32) int32_t flags[Lanes];
            for (uint32_t j = 0; j < Lanes; ++j) {
                const float cx = balls.x[b + j], cy = balls.y[b + j], cz = balls.z[b + j];
                const float ox = test.fromCentre.x + l[0] * cx + l[3] * cy + l[6] * cz;
                const float oy = test.fromCentre.y + l[1] * cx + l[4] * cy + l[7] * cz;
                const float oz = test.fromCentre.z + l[2] * cx + l[5] * cy + l[8] * cz;
                const float d2 = ox * ox + oy * oy + oz * oz, spread = test.stretch * balls.radius[b + j];
                const float beyond = (test.radius + spread) * (1.0f + 1e-4f);
                const float core = (test.inner - spread) * (1.0f - 1e-4f);
                flags[j] = (d2 <= beyond * beyond ? 1 : 0) | (core > 0.0f && d2 <= core * core ? 2 : 0);
            }
            const uint32_t inRange = std::min(Lanes, end - b);
            for (uint32_t j = 0; j < inRange; ++j) {
                out[count] = (b + j) | (flags[j] & 2 ? WhollyInCore : 0u);
                count += static_cast<size_t>(flags[j] & 1);
            }
        }
    }
    return count;
}

#if VELMORA_STAMP_AVX2
// For each 8-bit mask, the lanes whose bits are set, in order, a byte each: what packs a vector's
// chosen lanes to its front.
constexpr std::array<uint64_t, 256> PackedLanes = [] {
    std::array<uint64_t, 256> table{};
    for (uint32_t mask = 0; mask < 256; ++mask) {
        uint64_t lanes = 0;
        uint32_t at = 0;
        for (uint32_t lane = 0; lane < 8; ++lane)
            if (mask >> lane & 1u) lanes |= uint64_t{lane} << (8 * at++);
        table[mask] = lanes;
    }
    return table;
}();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixteen balls at a time; the kept ones packed in a register, then stored (a packing store is slow
// on some processors).
STAMP_AVX512 size_t TestBallsAvx512(const BallTest& test, const BlockRange* ranges, size_t rangeCount,
                                    uint32_t* out) {
    const Grid::BlockBalls& balls = test.balls;
    const float* l = &test.linear[0][0]; // column by column
    const __m512 l0 = _mm512_set1_ps(l[0]), l1 = _mm512_set1_ps(l[1]), l2 = _mm512_set1_ps(l[2]);
    const __m512 l3 = _mm512_set1_ps(l[3]), l4 = _mm512_set1_ps(l[4]), l5 = _mm512_set1_ps(l[5]);
    const __m512 l6 = _mm512_set1_ps(l[6]), l7 = _mm512_set1_ps(l[7]), l8 = _mm512_set1_ps(l[8]);
    const __m512 f0 = _mm512_set1_ps(test.fromCentre.x), f1 = _mm512_set1_ps(test.fromCentre.y),
                 f2 = _mm512_set1_ps(test.fromCentre.z);
    const __m512 stretch = _mm512_set1_ps(test.stretch), radius = _mm512_set1_ps(test.radius),
                 inner = _mm512_set1_ps(test.inner), zero = _mm512_setzero_ps();
    const __m512 wider = _mm512_set1_ps(1.0f + 1e-4f), narrower = _mm512_set1_ps(1.0f - 1e-4f);
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i coreMark = _mm512_set1_epi32(static_cast<int>(WhollyInCore));
    size_t count = 0;
    for (size_t range = 0; range < rangeCount; ++range) {
        const auto [first, end] = ranges[range];
        for (uint32_t b = first; b < end; b += 16) {
            const __m512 cx = _mm512_loadu_ps(balls.x + b), cy = _mm512_loadu_ps(balls.y + b),
                         cz = _mm512_loadu_ps(balls.z + b);
            const __m512 ox = _mm512_fmadd_ps(l6, cz, _mm512_fmadd_ps(l3, cy, _mm512_fmadd_ps(l0, cx, f0)));
            const __m512 oy = _mm512_fmadd_ps(l7, cz, _mm512_fmadd_ps(l4, cy, _mm512_fmadd_ps(l1, cx, f1)));
            const __m512 oz = _mm512_fmadd_ps(l8, cz, _mm512_fmadd_ps(l5, cy, _mm512_fmadd_ps(l2, cx, f2)));
            const __m512 d2 = _mm512_fmadd_ps(oz, oz, _mm512_fmadd_ps(oy, oy, _mm512_mul_ps(ox, ox)));
            const __m512 spread = _mm512_mul_ps(stretch, _mm512_loadu_ps(balls.radius + b));
            const __m512 beyond = _mm512_mul_ps(_mm512_add_ps(radius, spread), wider);
            const __m512 core = _mm512_mul_ps(_mm512_sub_ps(inner, spread), narrower);
            const __mmask16 inRange = static_cast<__mmask16>((1u << std::min(16u, end - b)) - 1u);
            const __mmask16 kept =
                _mm512_mask_cmp_ps_mask(inRange, d2, _mm512_mul_ps(beyond, beyond), _CMP_LE_OQ);
            const __mmask16 inCore = _mm512_mask_cmp_ps_mask(_mm512_cmp_ps_mask(core, zero, _CMP_GT_OQ), d2,
                                                             _mm512_mul_ps(core, core), _CMP_LE_OQ);
            const __m512i indices = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(b)), lanes);
            const __m512i entries = _mm512_mask_or_epi32(indices, inCore, indices, coreMark);
            _mm512_storeu_si512(out + count, _mm512_maskz_compress_epi32(kept, entries));
            count += static_cast<size_t>(__builtin_popcount(kept));
        }
    }
    return count;
}
#pragma GCC diagnostic pop

// Eight balls at a time, the kept ones packed to the front of a register by PackedLanes.
STAMP_AVX2 size_t TestBallsAvx2(const BallTest& test, const BlockRange* ranges, size_t rangeCount,
                                uint32_t* out) {
    const Grid::BlockBalls& balls = test.balls;
    const float* l = &test.linear[0][0]; // column by column
    const __m256 l0 = _mm256_set1_ps(l[0]), l1 = _mm256_set1_ps(l[1]), l2 = _mm256_set1_ps(l[2]);
    const __m256 l3 = _mm256_set1_ps(l[3]), l4 = _mm256_set1_ps(l[4]), l5 = _mm256_set1_ps(l[5]);
    const __m256 l6 = _mm256_set1_ps(l[6]), l7 = _mm256_set1_ps(l[7]), l8 = _mm256_set1_ps(l[8]);
    const __m256 f0 = _mm256_set1_ps(test.fromCentre.x), f1 = _mm256_set1_ps(test.fromCentre.y),
                 f2 = _mm256_set1_ps(test.fromCentre.z);
    const __m256 stretch = _mm256_set1_ps(test.stretch), radius = _mm256_set1_ps(test.radius),
                 inner = _mm256_set1_ps(test.inner), zero = _mm256_setzero_ps();
    const __m256 wider = _mm256_set1_ps(1.0f + 1e-4f), narrower = _mm256_set1_ps(1.0f - 1e-4f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i coreMark = _mm256_set1_epi32(static_cast<int>(WhollyInCore));
    size_t count = 0;
    for (size_t range = 0; range < rangeCount; ++range) {
        const auto [first, end] = ranges[range];
        for (uint32_t b = first; b < end; b += Lanes) {
            const __m256 cx = _mm256_loadu_ps(balls.x + b), cy = _mm256_loadu_ps(balls.y + b),
                         cz = _mm256_loadu_ps(balls.z + b);
            const __m256 ox = _mm256_fmadd_ps(l6, cz, _mm256_fmadd_ps(l3, cy, _mm256_fmadd_ps(l0, cx, f0)));
            const __m256 oy = _mm256_fmadd_ps(l7, cz, _mm256_fmadd_ps(l4, cy, _mm256_fmadd_ps(l1, cx, f1)));
            const __m256 oz = _mm256_fmadd_ps(l8, cz, _mm256_fmadd_ps(l5, cy, _mm256_fmadd_ps(l2, cx, f2)));
            const __m256 d2 = _mm256_fmadd_ps(oz, oz, _mm256_fmadd_ps(oy, oy, _mm256_mul_ps(ox, ox)));
            const __m256 spread = _mm256_mul_ps(stretch, _mm256_loadu_ps(balls.radius + b));
            const __m256 beyond = _mm256_mul_ps(_mm256_add_ps(radius, spread), wider);
            const __m256 core = _mm256_mul_ps(_mm256_sub_ps(inner, spread), narrower);
            const __m256 inReach = _mm256_cmp_ps(d2, _mm256_mul_ps(beyond, beyond), _CMP_LE_OQ);
            const __m256 inCore = _mm256_and_ps(_mm256_cmp_ps(core, zero, _CMP_GT_OQ),
                                                _mm256_cmp_ps(d2, _mm256_mul_ps(core, core), _CMP_LE_OQ));
            const uint32_t inRange = (1u << std::min(Lanes, end - b)) - 1u;
            const uint32_t kept = static_cast<uint32_t>(_mm256_movemask_ps(inReach)) & inRange;
            const __m256i entries =
                _mm256_or_si256(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(b)), lanes),
                                _mm256_and_si256(_mm256_castps_si256(inCore), coreMark));
            const __m256i order =
                _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(PackedLanes[kept])));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + count),
                                _mm256_permutevar8x32_epi32(entries, order));
            count += static_cast<size_t>(__builtin_popcount(kept));
        }
    }
    return count;
}
#endif

// What a stamp reads, found without reading any point.
struct BlocksInReach {
    const uint32_t* blocks; // block indices, WhollyInCore marked
    size_t count = 0;
    size_t spanned = 0; // cells of the table the query spans
    size_t tested = 0;  // blocks whose balls were tested
};

// The blocks whose points may lie within the world sphere. The sphere pulled back into object
// space is an ellipsoid centred on the pulled-back centre; along object axis i it reaches
// radius * |row i of the inverse|, and its bounding box is the grid query. A block's ball of radius
// r maps into a ball of at most stretch * r round its centre's image, so blocks wholly beyond the
// sphere are left unread, and blocks wholly within the hard core need no distances (the slack
// covers rounding).
BlocksInReach FindBlocks([[maybe_unused]] SphereBrush::Kernel kernel, const Grid& points,
                         const glm::mat3& linear, const glm::mat3& inverse, const Vector3& translation,
                         const Vector3& center, float radius, float inner) {
    const Vector3 localCenter = inverse * (center - translation);
    Vector3 reach;
    for (int i = 0; i < 3; ++i)
        reach[i] = radius * glm::length(Vector3(inverse[0][i], inverse[1][i], inverse[2][i]));
    const MeshBounds query = MeshBounds::FromCenterExtents(localCenter, reach);

    const float stretch = LargestStretch(linear);
    const Vector3 fromCentre = translation - center;
    const Grid::BlockBalls balls = points.Balls();
    // The ranges first, their balls asked for all at once, then tested: each range's balls would
    // otherwise be waited for in turn.
    static thread_local std::vector<BlockRange> ranges;
    ranges.clear();
    size_t tested = 0;
    const size_t spanned = points.ForEachBlocksNear(query, [&](uint32_t first, uint32_t end) {
        ranges.push_back({first, end});
        tested += end - first;
        // The range's first and last lines of each array, without a loop whose count varies: a
        // range is a row of cells, seldom more than two lines.
        for (const float* axis : {balls.x, balls.y, balls.z, balls.radius}) {
            __builtin_prefetch(axis + first);
            __builtin_prefetch(axis + end - 1);
        }
    });
    // Scratch only grows, so that it is not cleared stamp after stamp.
    static thread_local std::vector<uint32_t> scratch;
    if (scratch.size() < tested + 16) scratch.resize(tested + 16);
    uint32_t* blocks = scratch.data();
    size_t count = 0;
    const BallTest test{balls, linear, fromCentre, stretch, radius, inner};
#if VELMORA_STAMP_AVX2
    if (kernel == SphereBrush::Kernel::Avx512)
        count = TestBallsAvx512(test, ranges.data(), ranges.size(), blocks);
    else if (kernel == SphereBrush::Kernel::Avx2)
        count = TestBallsAvx2(test, ranges.data(), ranges.size(), blocks);
    else
#endif
        count = TestBalls(test, ranges.data(), ranges.size(), blocks);
    return {blocks, count, spanned, tested};
}

// Scratch kept between stamps: one byte per texture tile, all zero between stamps.
uint8_t* TileMarks(size_t tiles) {
    static thread_local std::vector<uint8_t> marks;
    if (marks.size() < tiles) marks.resize(tiles, 0);
    return marks.data();
}

// Where a block's points lie from the stamp's centre, in lengths that are the world's: the
// world offset linear * (base + step * q) + translation - centre, or, when the object's axes stay
// at right angles in the world, the offset from the centre pulled back into object space with each
// axis scaled by its world length. That gives the same distances with a third of the products per
// point, and is how objects are placed by a translation, a rotation and a scale.
struct Placement {
    bool rightAngles = false;
    glm::mat3 baseToOffset{1.0f}; // linear, or the axes' world lengths on the diagonal
    Vector3 originOffset{0.0f};   // where the object's origin lies: translation - centre, or the
                                  // pulled-back centre's negative times the lengths
    glm::mat3 perStep{1.0f};      // baseToOffset times the grid's step

    Placement(const glm::mat3& linear, const glm::mat3& inverse, const Vector3& translation,
              const Vector3& center, float step) {
        // At right angles within rounding: neglecting dot products of the axes up to 1e-6 of their
        // lengths' product moves a distance by at most about 1e-6 of itself.
        const float lengths[3] = {glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])};
        rightAngles = true;
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                rightAngles = rightAngles &&
                              std::fabs(glm::dot(linear[i], linear[j])) <= 1e-6f * lengths[i] * lengths[j];
        if (rightAngles) {
            baseToOffset = glm::mat3(0.0f);
            for (int i = 0; i < 3; ++i)
                baseToOffset[i][i] = lengths[i];
            originOffset = -(baseToOffset * (inverse * (center - translation)));
        } else {
            baseToOffset = linear;
            originOffset = translation - center;
        }
        perStep = baseToOffset * step;
    }
    /// A block's corner as an offset.
    template <bool RightAngles>
    STAMP_INLINE Vector3 Origin(const Vector3& base) const {
        if constexpr (RightAngles)
            return {baseToOffset[0][0] * base.x + originOffset.x,
                    baseToOffset[1][1] * base.y + originOffset.y,
                    baseToOffset[2][2] * base.z + originOffset.z};
        return baseToOffset * base + originOffset;
    }
};

// What one stamp needs while it walks its blocks, and what it gathers.
struct StampPass {
    // In.
    const Grid* points;
    const uint32_t* blocks;
    size_t blockCount;
    Placement placement;
    float radius2;
    FalloffShape falloff;
    float weightScale;
    const Vector3* localSpray; // null: no facing test
    uint32_t targetRb, targetGa;
    uint8_t* pixels;
    size_t width;
    uint8_t* tileMark;
    uint32_t tilesWide;
    // Out, block by block, from the AVX-512 kernel: the slots each block painted (0: none) and its
    // corner, column | row << 16. SummarizeAvx512 takes the dirty rectangle and the tiles from them
    // after the blocks; in the loop that bookkeeping cost a sixth of a stamp whose data is near.
    // The narrower kernels keep it in the loop (Result::Add), where it costs less than a pass.
    uint32_t* paintedSlots;
    uint32_t* corners;
    // Out.
    struct Result {
        size_t painted = 0;
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;

        // A block painted the slots whose bits are set in `slots` (not none): they are counted,
        // the dirty rectangle grows round them and the block's tile is marked.
        STAMP_INLINE void Add(const Grid::Block& block, uint32_t slots, uint8_t* tileMark, size_t tilesWide) {
            static_assert(Grid::BlockSlots == 32 && Lanes == 8, "a byte of slots per block row");
            painted += static_cast<size_t>(__builtin_popcount(slots));
            const uint32_t columns = (slots | slots >> 8 | slots >> 16 | slots >> 24) & 0xffu;
            minX = std::min(minX, block.column + __builtin_ctz(columns));
            maxX = std::max(maxX, block.column + 31 - __builtin_clz(columns));
            minY = std::min(minY, block.row + __builtin_ctz(slots) / 8);
            maxY = std::max(maxY, block.row + (31 - __builtin_clz(slots)) / 8);
            tileMark[(block.row >> PaintTexture::TileShift) * tilesWide +
                     (block.column >> PaintTexture::TileShift)] = 1;
        }
    } result;
};

STAMP_INLINE uint32_t CornerOf(const Grid::Block& block) {
    return uint32_t{block.column} | uint32_t{block.row} << 16;
}

// How many blocks ahead a stamp asks for a block's header, points and normals.
constexpr size_t FetchAhead = 4;

STAMP_INLINE void FetchBlock(const Grid& points, uint32_t entry, bool normals) {
    const uint32_t block = entry & ~WhollyInCore;
    __builtin_prefetch(points.Blocks() + block);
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
template <bool RightAngles>
STAMP_INLINE void WeighRow(const uint16_t* __restrict x, const uint16_t* __restrict y,
                           const uint16_t* __restrict z, const glm::mat3& perStep, const Vector3& origin,
                           float radius2, const FalloffShape& falloff, float weightScale,
                           uint32_t* __restrict out) {
    const float m00 = perStep[0][0], m01 = perStep[0][1], m02 = perStep[0][2];
    const float m10 = perStep[1][0], m11 = perStep[1][1], m12 = perStep[1][2];
    const float m20 = perStep[2][0], m21 = perStep[2][1], m22 = perStep[2][2];
    for (uint32_t i = 0; i < Lanes; ++i) {
        const float qx = x[i], qy = y[i], qz = z[i];
        float ox, oy, oz;
        if constexpr (RightAngles) {
            ox = origin.x + m00 * qx;
            oy = origin.y + m11 * qy;
            oz = origin.z + m22 * qz;
        } else {
            ox = origin.x + m00 * qx + m10 * qy + m20 * qz;
            oy = origin.y + m01 * qx + m11 * qy + m21 * qz;
            oz = origin.z + m02 * qx + m12 * qy + m22 * qz;
        }
        const float distance2 = ox * ox + oy * oy + oz * oz;
        // A select on floats (0 falls to a weight of 0) keeps the loop one the compiler vectorises.
        const float inside = distance2 <= radius2 ? 1.0f : 0.0f;
        const float f = falloff.AtSquared(distance2) * inside;
        out[i] = static_cast<uint32_t>(static_cast<int>(weightScale * f + 0.5f));
    }
}

// Zeroes the weights of points whose surface does not face the spray.
STAMP_INLINE void FaceRow(const uint32_t* __restrict normals, const Vector3& spray,
                          uint32_t* __restrict out) {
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
template <bool RightAngles>
void StampPortable(StampPass& pass) {
    const Grid& points = *pass.points;
    const Grid::Block* headers = points.Blocks();
    const bool facingTest = pass.localSpray != nullptr;
    const Vector3 spray = facingTest ? *pass.localSpray : Vector3(0.0f);
    const uint32_t fullWeight = static_cast<uint32_t>(pass.weightScale + 0.5f);
    const size_t rowBytes = pass.width * 4;
    StampPass::Result result;
    for (size_t k = 0; k < std::min(FetchAhead, pass.blockCount); ++k)
        FetchBlock(points, pass.blocks[k], facingTest);
    for (size_t k = 0; k < pass.blockCount; ++k) {
        if (k + FetchAhead < pass.blockCount) FetchBlock(points, pass.blocks[k + FetchAhead], facingTest);
        const uint32_t entry = pass.blocks[k], b = entry & ~WhollyInCore;
        const Grid::Block& block = headers[b];
        const Vector3 origin = pass.placement.template Origin<RightAngles>(block.base);
        const uint16_t* offsets = points.BlockOffsets(b);
        const uint32_t* normals = points.BlockNormals(b);
        uint8_t* texels = pass.pixels + (size_t{block.row} * pass.width + block.column) * 4;
        uint32_t slots = 0;
        for (uint32_t r = 0; r < Grid::BlockRows; ++r) {
            const uint32_t covered = block.covered[r];
            if (!covered) continue;
            alignas(32) uint32_t weights[Lanes];
            const uint32_t at = r * Lanes;
            if (entry & WhollyInCore) {
                for (uint32_t i = 0; i < Lanes; ++i)
                    weights[i] = fullWeight;
            } else {
                WeighRow<RightAngles>(offsets + at, offsets + Grid::BlockSlots + at,
                                      offsets + 2 * Grid::BlockSlots + at, pass.placement.perStep, origin,
                                      pass.radius2, pass.falloff, pass.weightScale, weights);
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
            slots |= bits << (r * Lanes);
        }
        if (slots) result.Add(block, slots, pass.tileMark, pass.tilesWide);
    }
    pass.result = result;
}

#if VELMORA_STAMP_AVX2

// The same stamp with a block row in one vector: eight points weighed, and their texels blended
// with masked loads and stores, so that nothing but the painted texels is touched. What the loop
// needs is copied out of the pass first, so that the compiler keeps it in registers.
template <bool RightAngles>
STAMP_AVX2 void StampAvx2(StampPass& pass) {
    const Grid& points = *pass.points;
    const Grid::Block* headers = points.Blocks();
    const uint32_t* blocks = pass.blocks;
    const size_t blockCount = pass.blockCount, rowBytes = pass.width * 4, tilesWide = pass.tilesWide;
    uint8_t* const pixels = pass.pixels;
    uint8_t* const tileMark = pass.tileMark;
    const Placement placement = pass.placement;
    StampPass::Result result;

    const glm::mat3& m = placement.perStep;
    const __m256 m00 = _mm256_set1_ps(m[0][0]), m01 = _mm256_set1_ps(m[0][1]), m02 = _mm256_set1_ps(m[0][2]);
    const __m256 m10 = _mm256_set1_ps(m[1][0]), m11 = _mm256_set1_ps(m[1][1]), m12 = _mm256_set1_ps(m[1][2]);
    const __m256 m20 = _mm256_set1_ps(m[2][0]), m21 = _mm256_set1_ps(m[2][1]), m22 = _mm256_set1_ps(m[2][2]);
    const __m256 radius2 = _mm256_set1_ps(pass.radius2);
    const __m256 toUnit = _mm256_set1_ps(pass.falloff.toUnit);
    const __m256 innerToUnit = _mm256_set1_ps(pass.falloff.inner * pass.falloff.toUnit);
    // The weight scale * (1 - t^2 (3 - 2t)) + 0.5 as (scale + 0.5) - t^2 (3 scale - 2 scale t).
    const __m256 roundedScale = _mm256_set1_ps(pass.weightScale + 0.5f),
                 threeScale = _mm256_set1_ps(3.0f * pass.weightScale),
                 twoScale = _mm256_set1_ps(2.0f * pass.weightScale);
    const __m256i fullWeight = _mm256_set1_epi32(static_cast<int>(pass.weightScale + 0.5f));
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 toSigned = _mm256_set1_ps(2.0f / 65535.0f), minusOne = _mm256_set1_ps(-1.0f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const bool facingTest = pass.localSpray != nullptr;
    const Vector3 spray = facingTest ? *pass.localSpray : Vector3(0.0f);
    const __m256 s0 = _mm256_set1_ps(spray.x), s1 = _mm256_set1_ps(spray.y), s2 = _mm256_set1_ps(spray.z);
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    // Two channels per 32-bit lane pair, as Blend.
    const __m256i evenBytes = _mm256_set1_epi32(0x00ff00ff),
                  oddBytes = _mm256_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m256i full = _mm256_set1_epi32(256), rounding = _mm256_set1_epi32(0x00800080);
    const __m256i targetRb = _mm256_set1_epi32(static_cast<int>(pass.targetRb));
    const __m256i targetGa = _mm256_set1_epi32(static_cast<int>(pass.targetGa));

    constexpr uint32_t Rows = Grid::BlockRows;
    for (size_t k = 0; k < std::min(FetchAhead, blockCount); ++k)
        FetchBlock(points, blocks[k], facingTest);
    for (size_t k = 0; k < blockCount; ++k) {
        if (k + FetchAhead < blockCount) FetchBlock(points, blocks[k + FetchAhead], facingTest);
        const uint32_t entry = blocks[k], b = entry & ~WhollyInCore;
        const Grid::Block& block = headers[b];
        const uint16_t* offsets = points.BlockOffsets(b);
        const uint32_t* normals = points.BlockNormals(b);
        uint8_t* texels = pixels + (size_t{block.row} * (rowBytes / 4) + block.column) * 4;
        // The covered bits of all rows in one word; row r's lanes test bits 8r to 8r + 7.
        uint32_t coveredWord;
        std::memcpy(&coveredWord, block.covered, sizeof coveredWord);
        const __m256i covered = _mm256_set1_epi32(static_cast<int>(coveredWord));
        __m256 keep[Rows];
        __m256i w[Rows];
        for (uint32_t r = 0; r < Rows; ++r) {
            const __m256i bits =
                _mm256_setr_epi32(1 << (8 * r), 2 << (8 * r), 4 << (8 * r), 8 << (8 * r), 16 << (8 * r),
                                  32 << (8 * r), 64 << (8 * r), static_cast<int>(128u << (8 * r)));
            keep[r] = _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(covered, bits), bits));
            w[r] = fullWeight;
        }
        // The block's rows step by step side by side rather than one after the other: each row's
        // chain of dependent steps is long, and interleaved they overlap.
        if (!(entry & WhollyInCore)) {
            const Vector3 origin = placement.template Origin<RightAngles>(block.base);
            const __m256 o0 = _mm256_set1_ps(origin.x), o1 = _mm256_set1_ps(origin.y),
                         o2 = _mm256_set1_ps(origin.z);
            constexpr uint32_t Axis = Grid::BlockSlots / Lanes; // vectors from one axis to the next
            const __m128i* axes = reinterpret_cast<const __m128i*>(offsets);
            for (uint32_t r = 0; r < Rows; ++r) {
                const __m256 qx = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(axes + r)));
                const __m256 qy = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(axes + Axis + r)));
                const __m256 qz =
                    _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(axes + 2 * Axis + r)));
                __m256 ox = _mm256_fmadd_ps(m00, qx, o0), oy = _mm256_fmadd_ps(m11, qy, o1),
                       oz = _mm256_fmadd_ps(m22, qz, o2);
                if constexpr (!RightAngles) {
                    ox = _mm256_fmadd_ps(m20, qz, _mm256_fmadd_ps(m10, qy, ox));
                    oy = _mm256_fmadd_ps(m21, qz, _mm256_fmadd_ps(m01, qx, oy));
                    oz = _mm256_fmadd_ps(m12, qy, _mm256_fmadd_ps(m02, qx, oz));
                }
                const __m256 d2 = _mm256_fmadd_ps(oz, oz, _mm256_fmadd_ps(oy, oy, _mm256_mul_ps(ox, ox)));
                keep[r] = _mm256_and_ps(keep[r], _mm256_cmp_ps(d2, radius2, _CMP_LE_OQ));
                // FalloffShape::AtSquared with the instruction's square root. Within the sphere t
                // is at most 1 but for rounding, which leaves a weight of 0 there.
                const __m256 t =
                    _mm256_max_ps(_mm256_fmsub_ps(_mm256_sqrt_ps(d2), toUnit, innerToUnit), zero);
                w[r] = _mm256_cvttps_epi32(_mm256_fnmadd_ps(
                    _mm256_mul_ps(t, t), _mm256_fnmadd_ps(twoScale, t, threeScale), roundedScale));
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
                // (1 - |py|) with the sign of px (px is never -0), and the same for y.
                const __m256 fx = _mm256_or_ps(_mm256_sub_ps(one, ay), _mm256_andnot_ps(magnitude, px));
                const __m256 fy = _mm256_or_ps(_mm256_sub_ps(one, ax), _mm256_andnot_ps(magnitude, py));
                const __m256 folded = _mm256_cmp_ps(nz, zero, _CMP_LT_OQ);
                px = _mm256_blendv_ps(px, fx, folded);
                py = _mm256_blendv_ps(py, fy, folded);
                const __m256 facing = _mm256_fmadd_ps(nz, s2, _mm256_fmadd_ps(py, s1, _mm256_mul_ps(px, s0)));
                keep[r] = _mm256_and_ps(keep[r], _mm256_cmp_ps(facing, zero, _CMP_LT_OQ));
            }
        }
        uint32_t slots = 0;
        for (uint32_t r = 0; r < Rows; ++r) {
            const __m256i weight = _mm256_and_si256(w[r], _mm256_castps_si256(keep[r]));
            // Lanes with a weight of 0 are neither read nor written.
            const __m256i paints = _mm256_cmpgt_epi32(weight, _mm256_setzero_si256());
            slots |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(paints))) << (r * Lanes);
            int* row = reinterpret_cast<int*>(texels + r * rowBytes);
            const __m256i dst = _mm256_maskload_epi32(row, paints);
            const __m256i kept = _mm256_sub_epi32(full, weight);
            const __m256i rb = _mm256_and_si256(
                _mm256_srli_epi32(
                    _mm256_add_epi32(
                        _mm256_add_epi32(_mm256_mullo_epi32(targetRb, weight),
                                         _mm256_mullo_epi32(_mm256_and_si256(dst, evenBytes), kept)),
                        rounding),
                    8),
                evenBytes);
            const __m256i ga = _mm256_and_si256(
                _mm256_add_epi32(
                    _mm256_add_epi32(
                        _mm256_mullo_epi32(targetGa, weight),
                        _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(dst, 8), evenBytes), kept)),
                    rounding),
                oddBytes);
            _mm256_maskstore_epi32(row, paints, _mm256_or_si256(rb, ga));
        }
        if (slots) result.Add(block, slots, tileMark, tilesWide);
    }
    pass.result = result;
}

// The compiler's own headers for these instructions leave vectors undefined on purpose, which its
// flow analysis then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// The same stamp two block rows at a time, sixteen points in one vector, with mask registers for
// what lanes keep; each row's texels are read and written as eight, masked.
template <bool RightAngles>
STAMP_AVX512 void StampAvx512(StampPass& pass) {
    const Grid& points = *pass.points;
    const Grid::Block* headers = points.Blocks();
    const uint32_t* blocks = pass.blocks;
    const size_t blockCount = pass.blockCount, rowBytes = pass.width * 4;
    uint8_t* const pixels = pass.pixels;
    uint32_t* const paintedSlots = pass.paintedSlots;
    uint32_t* const corners = pass.corners;
    const Placement placement = pass.placement;

    const glm::mat3& m = placement.perStep;
    const __m512 m00 = _mm512_set1_ps(m[0][0]), m01 = _mm512_set1_ps(m[0][1]), m02 = _mm512_set1_ps(m[0][2]);
    const __m512 m10 = _mm512_set1_ps(m[1][0]), m11 = _mm512_set1_ps(m[1][1]), m12 = _mm512_set1_ps(m[1][2]);
    const __m512 m20 = _mm512_set1_ps(m[2][0]), m21 = _mm512_set1_ps(m[2][1]), m22 = _mm512_set1_ps(m[2][2]);
    const __m512 radius2 = _mm512_set1_ps(pass.radius2);
    const __m512 toUnit = _mm512_set1_ps(pass.falloff.toUnit);
    const __m512 innerToUnit = _mm512_set1_ps(pass.falloff.inner * pass.falloff.toUnit);
    // The weight scale * (1 - t^2 (3 - 2t)) + 0.5 as (scale + 0.5) - t^2 (3 scale - 2 scale t).
    const __m512 roundedScale = _mm512_set1_ps(pass.weightScale + 0.5f),
                 threeScale = _mm512_set1_ps(3.0f * pass.weightScale),
                 twoScale = _mm512_set1_ps(2.0f * pass.weightScale);
    const __m512i fullWeight = _mm512_set1_epi32(static_cast<int>(pass.weightScale + 0.5f));
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
    const __m512 toSigned = _mm512_set1_ps(2.0f / 65535.0f), minusOne = _mm512_set1_ps(-1.0f);
    const __m512 signBit = _mm512_castsi512_ps(_mm512_set1_epi32(static_cast<int>(0x80000000u)));
    const bool facingTest = pass.localSpray != nullptr;
    const Vector3 spray = facingTest ? *pass.localSpray : Vector3(0.0f);
    const __m512 s0 = _mm512_set1_ps(spray.x), s1 = _mm512_set1_ps(spray.y), s2 = _mm512_set1_ps(spray.z);
    const __m512i low16 = _mm512_set1_epi32(0xffff);
    // Two channels per 32-bit lane pair, as Blend.
    const __m512i evenBytes = _mm512_set1_epi32(0x00ff00ff);
    const __m512i full = _mm512_set1_epi32(256), rounding = _mm512_set1_epi32(0x00800080);
    const __m512i targetRb = _mm512_set1_epi32(static_cast<int>(pass.targetRb));
    const __m512i targetGa = _mm512_set1_epi32(static_cast<int>(pass.targetGa));

    constexpr uint32_t Pairs = Grid::BlockRows / 2, PairLanes = 2 * Lanes;
    size_t painted = 0;
    // Rows a multiple of 4 KB apart put all the rows of a column of blocks at addresses with the
    // same low twelve bits, and a read waits for an earlier write to such an address. A cell's
    // blocks come row after row, so a block is often read while the one above it is still being
    // written; taking the two halves of the list in turn keeps them apart. (On textures 256 and 512
    // wide, where a block aliases the block below it too, the same order measured no gain: their
    // stamps' data stays near.)
    const bool alternate = rowBytes % 4096 == 0;
    const size_t half = (blockCount + 1) / 2;
    auto order = [&](size_t j) { return !alternate ? j : (j & 1) ? half + j / 2 : j / 2; };
    for (size_t j = 0; j < std::min(FetchAhead, blockCount); ++j)
        FetchBlock(points, blocks[order(j)], facingTest);
    for (size_t j = 0; j < blockCount; ++j) {
        if (j + FetchAhead < blockCount) FetchBlock(points, blocks[order(j + FetchAhead)], facingTest);
        const size_t k = order(j);
        const uint32_t entry = blocks[k], b = entry & ~WhollyInCore;
        const Grid::Block& block = headers[b];
        const uint16_t* offsets = points.BlockOffsets(b);
        const uint32_t* normals = points.BlockNormals(b);
        uint8_t* texels = pixels + (size_t{block.row} * (rowBytes / 4) + block.column) * 4;
        uint32_t coveredWord;
        std::memcpy(&coveredWord, block.covered, sizeof coveredWord);
        const bool wholeCore = (entry & WhollyInCore) != 0;
        uint32_t slots = 0;
        paintedSlots[k] = 0; // for a block left early
        corners[k] = CornerOf(block);
        // Both pairs of rows side by side, the cheap tests first: a block whose rows all face away
        // from the spray, or lie beyond the sphere, is left there.
        __mmask16 keep[Pairs];
        for (uint32_t h = 0; h < Pairs; ++h)
            keep[h] = static_cast<__mmask16>(coveredWord >> (h * PairLanes));
        if (facingTest) {
            for (uint32_t h = 0; h < Pairs; ++h) {
                const __m512i packed = _mm512_loadu_si512(normals + h * PairLanes);
                __m512 px =
                    _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_and_si512(packed, low16)), toSigned, minusOne);
                __m512 py =
                    _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_srli_epi32(packed, 16)), toSigned, minusOne);
                const __m512 ax = _mm512_abs_ps(px), ay = _mm512_abs_ps(py);
                const __m512 nz = _mm512_sub_ps(_mm512_sub_ps(one, ax), ay);
                // (1 - |py|) with the sign of px (px is never -0), and the same for y.
                const __m512 fx = _mm512_or_ps(_mm512_sub_ps(one, ay), _mm512_and_ps(px, signBit));
                const __m512 fy = _mm512_or_ps(_mm512_sub_ps(one, ax), _mm512_and_ps(py, signBit));
                const __mmask16 folded = _mm512_cmp_ps_mask(nz, zero, _CMP_LT_OQ);
                px = _mm512_mask_blend_ps(folded, px, fx);
                py = _mm512_mask_blend_ps(folded, py, fy);
                const __m512 facing = _mm512_fmadd_ps(nz, s2, _mm512_fmadd_ps(py, s1, _mm512_mul_ps(px, s0)));
                keep[h] = _mm512_mask_cmp_ps_mask(keep[h], facing, zero, _CMP_LT_OQ);
            }
            if (!(keep[0] | keep[1])) continue;
        }
        __m512 d2[Pairs];
        if (!wholeCore) {
            const Vector3 origin = placement.template Origin<RightAngles>(block.base);
            const __m512 o0 = _mm512_set1_ps(origin.x), o1 = _mm512_set1_ps(origin.y),
                         o2 = _mm512_set1_ps(origin.z);
            const __m256i* axes = reinterpret_cast<const __m256i*>(offsets);
            constexpr uint32_t Axis = Grid::BlockSlots / PairLanes; // vectors from one axis to the next
            for (uint32_t h = 0; h < Pairs; ++h) {
                const __m512 qx = _mm512_cvtepi32_ps(_mm512_cvtepu16_epi32(_mm256_loadu_si256(axes + h)));
                const __m512 qy =
                    _mm512_cvtepi32_ps(_mm512_cvtepu16_epi32(_mm256_loadu_si256(axes + Axis + h)));
                const __m512 qz =
                    _mm512_cvtepi32_ps(_mm512_cvtepu16_epi32(_mm256_loadu_si256(axes + 2 * Axis + h)));
                __m512 ox = _mm512_fmadd_ps(m00, qx, o0), oy = _mm512_fmadd_ps(m11, qy, o1),
                       oz = _mm512_fmadd_ps(m22, qz, o2);
                if constexpr (!RightAngles) {
                    ox = _mm512_fmadd_ps(m20, qz, _mm512_fmadd_ps(m10, qy, ox));
                    oy = _mm512_fmadd_ps(m21, qz, _mm512_fmadd_ps(m01, qx, oy));
                    oz = _mm512_fmadd_ps(m12, qy, _mm512_fmadd_ps(m02, qx, oz));
                }
                d2[h] = _mm512_fmadd_ps(oz, oz, _mm512_fmadd_ps(oy, oy, _mm512_mul_ps(ox, ox)));
                keep[h] = _mm512_mask_cmp_ps_mask(keep[h], d2[h], radius2, _CMP_LE_OQ);
            }
            if (!(keep[0] | keep[1])) continue;
        }
        // The texels within the sphere are read before their weights are known, so that the read
        // does not wait on them.
        __m512i dst[Pairs];
        for (uint32_t h = 0; h < Pairs; ++h) {
            const int* row = reinterpret_cast<const int*>(texels + 2 * h * rowBytes);
            dst[h] = _mm512_inserti64x4(
                _mm512_castsi256_si512(_mm256_maskz_loadu_epi32(static_cast<__mmask8>(keep[h]), row)),
                _mm256_maskz_loadu_epi32(static_cast<__mmask8>(keep[h] >> 8), row + rowBytes / 4), 1);
        }
        for (uint32_t h = 0; h < Pairs; ++h) {
            __m512i weight = fullWeight;
            if (!wholeCore) {
                // FalloffShape::AtSquared with the instruction's square root. Within the sphere t
                // is at most 1 but for rounding, which leaves a weight of 0 there.
                const __m512 t =
                    _mm512_max_ps(_mm512_fmsub_ps(_mm512_sqrt_ps(d2[h]), toUnit, innerToUnit), zero);
                weight = _mm512_cvttps_epi32(_mm512_fnmadd_ps(
                    _mm512_mul_ps(t, t), _mm512_fnmadd_ps(twoScale, t, threeScale), roundedScale));
            }
            // Lanes with a weight of 0 are not written.
            const __mmask16 paints = _mm512_mask_cmpgt_epi32_mask(keep[h], weight, _mm512_setzero_si512());
            slots |= static_cast<uint32_t>(paints) << (h * PairLanes);
            const __mmask8 first = static_cast<__mmask8>(paints), second = static_cast<__mmask8>(paints >> 8);
            int* row = reinterpret_cast<int*>(texels + 2 * h * rowBytes);
            int* next = row + rowBytes / 4;
            const __m512i kept = _mm512_sub_epi32(full, weight);
            const __m512i rb = _mm512_and_si512(
                _mm512_srli_epi32(
                    _mm512_add_epi32(
                        _mm512_add_epi32(_mm512_mullo_epi32(targetRb, weight),
                                         _mm512_mullo_epi32(_mm512_and_si512(dst[h], evenBytes), kept)),
                        rounding),
                    8),
                evenBytes);
            const __m512i ga = _mm512_andnot_si512(
                evenBytes,
                _mm512_add_epi32(
                    _mm512_add_epi32(
                        _mm512_mullo_epi32(targetGa, weight),
                        _mm512_mullo_epi32(_mm512_and_si512(_mm512_srli_epi32(dst[h], 8), evenBytes), kept)),
                    rounding));
            const __m512i out = _mm512_or_si512(rb, ga);
            _mm256_mask_storeu_epi32(row, first, _mm512_castsi512_si256(out));
            _mm256_mask_storeu_epi32(next, second, _mm512_extracti64x4_epi64(out, 1));
        }
        paintedSlots[k] = slots;
        painted += static_cast<size_t>(__builtin_popcount(slots));
    }
    pass.result.painted = painted;
}

// The index of each lane's lowest and highest set bit (a lane is never 0 where it is used).
STAMP_AVX512 STAMP_INLINE __m512i LowestBit(__m512i v) {
    return _mm512_sub_epi32(_mm512_set1_epi32(31), _mm512_lzcnt_epi32(_mm512_and_si512(
                                                       v, _mm512_sub_epi32(_mm512_setzero_si512(), v))));
}

STAMP_AVX512 STAMP_INLINE __m512i HighestBit(__m512i v) {
    return _mm512_sub_epi32(_mm512_set1_epi32(31), _mm512_lzcnt_epi32(v));
}

// The dirty rectangle and tiles of what the blocks painted, sixteen blocks at a time.
STAMP_AVX512 void SummarizeAvx512(StampPass& pass) {
    const size_t count = pass.blockCount, tilesWide = pass.tilesWide;
    const uint32_t* const paintedSlots = pass.paintedSlots;
    const uint32_t* const corners = pass.corners;
    uint8_t* const tileMark = pass.tileMark;
    const __m512i lowByte = _mm512_set1_epi32(0xff), low16 = _mm512_set1_epi32(0xffff);
    const __m512i tilesAcross = _mm512_set1_epi32(static_cast<int>(tilesWide));
    __m512i minX = _mm512_set1_epi32(INT_MAX), minY = minX, maxX = _mm512_set1_epi32(INT_MIN), maxY = maxX;
    for (size_t k = 0; k < count; k += 16) {
        const __mmask16 inRange =
            count - k >= 16 ? __mmask16{0xffff} : static_cast<__mmask16>((1u << (count - k)) - 1);
        const __m512i slots = _mm512_maskz_loadu_epi32(inRange, paintedSlots + k);
        const __mmask16 live = _mm512_test_epi32_mask(slots, slots);
        if (!live) continue;
        const __m512i corner = _mm512_maskz_loadu_epi32(inRange, corners + k);
        const __m512i column = _mm512_and_si512(corner, low16), row = _mm512_srli_epi32(corner, 16);
        // The block's painted columns as eight bits, one per column.
        const __m512i columns = _mm512_and_si512(
            _mm512_or_si512(_mm512_or_si512(slots, _mm512_srli_epi32(slots, 8)),
                            _mm512_or_si512(_mm512_srli_epi32(slots, 16), _mm512_srli_epi32(slots, 24))),
            lowByte);
        minX = _mm512_mask_min_epi32(minX, live, minX, _mm512_add_epi32(column, LowestBit(columns)));
        maxX = _mm512_mask_max_epi32(maxX, live, maxX, _mm512_add_epi32(column, HighestBit(columns)));
        minY = _mm512_mask_min_epi32(minY, live, minY,
                                     _mm512_add_epi32(row, _mm512_srli_epi32(LowestBit(slots), 3)));
        maxY = _mm512_mask_max_epi32(maxY, live, maxY,
                                     _mm512_add_epi32(row, _mm512_srli_epi32(HighestBit(slots), 3)));
        // Each tile once: blocks of a tile often come together. The marks take the tile from the
        // corner again, since reading the vector's lanes back waits for its store.
        const __m512i tile =
            _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(row, PaintTexture::TileShift), tilesAcross),
                             _mm512_srli_epi32(column, PaintTexture::TileShift));
        const __m512i earlier =
            _mm512_maskz_and_epi32(live, _mm512_conflict_epi32(tile), _mm512_set1_epi32(live));
        for (uint32_t lanes = _mm512_mask_testn_epi32_mask(live, earlier, earlier); lanes != 0;
             lanes &= lanes - 1) {
            const uint32_t corner = corners[k + static_cast<size_t>(__builtin_ctz(lanes))];
            tileMark[(corner >> (16 + PaintTexture::TileShift)) * tilesWide +
                     ((corner & 0xffffu) >> PaintTexture::TileShift)] = 1;
        }
    }
    StampPass::Result& result = pass.result;
    result.minX = _mm512_reduce_min_epi32(minX);
    result.maxX = _mm512_reduce_max_epi32(maxX);
    result.minY = _mm512_reduce_min_epi32(minY);
    result.maxY = _mm512_reduce_max_epi32(maxY);
}

#pragma GCC diagnostic pop

#endif

template <bool RightAngles>
void RunStampPlaced(SphereBrush::Kernel kernel, StampPass& pass) {
    switch (kernel) {
#if VELMORA_STAMP_AVX2
    case SphereBrush::Kernel::Avx512:
        return StampAvx512<RightAngles>(pass);
    case SphereBrush::Kernel::Avx2:
        return StampAvx2<RightAngles>(pass);
#endif
    default:
        return StampPortable<RightAngles>(pass);
    }
}

void RunStamp(SphereBrush::Kernel kernel, StampPass& pass) {
    if (pass.placement.rightAngles)
        RunStampPlaced<true>(kernel, pass);
    else
        RunStampPlaced<false>(kernel, pass);
#if VELMORA_STAMP_AVX2
    if (kernel == SphereBrush::Kernel::Avx512) SummarizeAvx512(pass);
#endif
}

} // namespace

void SphereBrush::UseKernel(Kernel widest) {
    widestAllowed.store(widest, std::memory_order_relaxed);
}

SphereBrush::Kernel SphereBrush::ActiveKernel() {
    const Kernel allowed = widestAllowed.load(std::memory_order_relaxed);
    if (allowed == Kernel::Avx512 && Avx512Available()) return Kernel::Avx512;
    if (allowed != Kernel::Portable && Avx2Available()) return Kernel::Avx2;
    return Kernel::Portable;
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
    const BlocksInReach reach =
        FindBlocks(ActiveKernel(), points, linear, glm::inverse(linear), Vector3(objectToWorld[3]), center,
                   radius, FalloffShape(*this).inner);
    const bool facingTest = sprayDirection != Vector3(0.0f);
    footprint.cells = reach.spanned;
    footprint.tested = reach.tested;
    footprint.blocks = reach.count;
    size_t measured = 0;
    for (size_t k = 0; k < reach.count; ++k) {
        const uint32_t entry = reach.blocks[k];
        const Grid::Block& block = points.Blocks()[entry & ~WhollyInCore];
        for (uint8_t covered : block.covered)
            footprint.records += static_cast<size_t>(__builtin_popcount(covered));
        if (!(entry & WhollyInCore)) ++measured;
    }
    footprint.bytes =
        reach.spanned * Grid::BytesPerCell + reach.tested * Grid::BytesPerBlockBall +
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
    // One kernel for the whole stamp, whatever another thread asks for meanwhile.
    const Kernel kernel = ActiveKernel();
    const BlocksInReach reach =
        FindBlocks(kernel, points, linear, inverse, translation, center, radius, falloff.inner);

    // The world normal is inverse-transpose * n, and dot(inverse^T n, d) = dot(n, inverse d): the
    // facing test runs in object space against one pulled-back direction.
    const Vector3 localSpray = inverse * sprayDirection;
    // What each block painted, kept between stamps as the other scratch is.
    static thread_local std::vector<uint32_t> byBlock;
    if (byBlock.size() < 2 * reach.count) byBlock.resize(2 * reach.count);

    StampPass pass{&points,
                   reach.blocks,
                   reach.count,
                   Placement(linear, inverse, translation, center, points.Step()),
                   radius * radius,
                   falloff,
                   strength * 256.0f,
                   sprayDirection != Vector3(0.0f) ? &localSpray : nullptr,
                   target & 0x00ff00ffu,
                   (target >> 8) & 0x00ff00ffu,
                   pixels,
                   width,
                   tileMark,
                   tilesWide,
                   byBlock.data(),
                   byBlock.data() + reach.count,
                   {}};
    RunStamp(kernel, pass);
    const StampPass::Result& result = pass.result;
    if (result.painted == 0) return 0;
    // The tiles it paints, for readers that follow changes tile by tile (change counters).
    static thread_local std::vector<uint32_t> tiles;
    tiles.clear();
    for (int ty = result.minY >> PaintTexture::TileShift; ty <= result.maxY >> PaintTexture::TileShift;
         ++ty) {
        for (int tx = result.minX >> PaintTexture::TileShift; tx <= result.maxX >> PaintTexture::TileShift;
             ++tx) {
            const size_t tile = static_cast<size_t>(ty) * tilesWide + tx;
            if (tileMark[tile]) {
                tiles.push_back(static_cast<uint32_t>(tile));
                tileMark[tile] = 0;
            }
        }
    }
    texture.MarkDirty(
        {result.minX, result.minY, result.maxX - result.minX + 1, result.maxY - result.minY + 1}, tiles);
    return result.painted;
}

} // namespace Engine
