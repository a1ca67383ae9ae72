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
#include <immintrin.h>
#else
#define VELMORA_STAMP_AVX2 0
#endif
#define STAMP_INLINE inline __attribute__((always_inline))

// Squared world distances from the brush centre for n points of one cell. Separate arrays and
// restrict let the compiler vectorise it.
void SquaredDistances(const uint16_t* __restrict x, const uint16_t* __restrict y,
                      const uint16_t* __restrict z, uint32_t n, const glm::mat3& perStep,
                      const Vector3& origin, float* __restrict out) {
    const float m00 = perStep[0][0], m01 = perStep[0][1], m02 = perStep[0][2];
    const float m10 = perStep[1][0], m11 = perStep[1][1], m12 = perStep[1][2];
    const float m20 = perStep[2][0], m21 = perStep[2][1], m22 = perStep[2][2];
    const float o0 = origin.x, o1 = origin.y, o2 = origin.z;
    for (uint32_t i = 0; i < n; ++i) {
        float qx = x[i], qy = y[i], qz = z[i];
        float ox = o0 + m00 * qx + m10 * qy + m20 * qz;
        float oy = o1 + m01 * qx + m11 * qy + m21 * qz;
        float oz = o2 + m02 * qx + m12 * qy + m22 * qz;
        out[i] = ox * ox + oy * oy + oz * oz;
    }
}

// Weights in 1/256ths of n points: strength * falloff inside the sphere, 0 outside, and with
// normals 0 where the surface does not face the spray. No branch, square root instruction or
// division per point, so the compiler vectorises it.
void Weigh(const float* __restrict distance2, const uint32_t* __restrict normals, uint32_t n, float radius2,
           const FalloffShape& falloff, float weightScale, const Vector3& spray, uint32_t* __restrict out) {
    for (uint32_t i = 0; i < n; ++i) {
        // A select on floats (0 falls to a weight of 0) keeps the loop one the compiler vectorises.
        const float inside = distance2[i] <= radius2 ? 1.0f : 0.0f;
        const float f = falloff.AtSquared(distance2[i]) * inside;
        out[i] = static_cast<uint32_t>(static_cast<int>(weightScale * f + 0.5f));
    }
    if (!normals) return;
    const float s0 = spray.x, s1 = spray.y, s2 = spray.z;
    for (uint32_t i = 0; i < n; ++i) {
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
        const float facing = px * s0 + py * s1 + nz * s2;
        out[i] = facing < 0.0f ? out[i] : 0u;
    }
}

using StampCell = SurfacePointGrid::Cell;

// The cells whose points may lie within the world sphere. The sphere pulled back into object space
// is an ellipsoid centred on the pulled-back centre; along object axis i it reaches
// radius * |row i of the inverse|, and its bounding box is the grid query. A cell's world image is
// a parallelepiped around its centre's image, no point of it further away than half its longest
// diagonal, so cells wholly beyond the sphere are left unread (the slack covers rounding).
const std::vector<StampCell>& CellsInReach(const SurfacePointGrid& points, const glm::mat3& linear,
                                           const glm::mat3& inverse, const Vector3& translation,
                                           const Vector3& center, float radius, size_t* spanned = nullptr) {
    static thread_local std::vector<StampCell> cells;
    cells.clear();
    const Vector3 localCenter = inverse * (center - translation);
    Vector3 reach;
    for (int i = 0; i < 3; ++i)
        reach[i] = radius * glm::length(Vector3(inverse[0][i], inverse[1][i], inverse[2][i]));
    const MeshBounds query = MeshBounds::FromCenterExtents(localCenter, reach);

    const float cellSize = points.CellSize();
    float halfDiagonal = 0.0f;
    for (float sy : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            halfDiagonal = std::max(halfDiagonal, glm::length(linear * Vector3(1.0f, sy, sz)));
    halfDiagonal *= 0.5f * cellSize;
    const float beyond = (radius + halfDiagonal) * (1.0f + 1e-4f);
    const float beyond2 = beyond * beyond;
    const Vector3 toCellCentre(0.5f * cellSize);
    const size_t boxCells = points.ForEachCellInBox(query, [&](const StampCell& cell) {
        const Vector3 offset = linear * (cell.base + toCellCentre) + translation - center;
        if (glm::dot(offset, offset) <= beyond2) cells.push_back(cell);
    });
    if (spanned) *spanned = boxCells;
    return cells;
}

// Scratch kept between stamps: one byte per texture tile, all zero between stamps.
uint8_t* TileMarks(size_t tiles) {
    static thread_local std::vector<uint8_t> marks;
    if (marks.size() < tiles) marks.resize(tiles, 0);
    return marks.data();
}

// The painted stretch of a run: count texels from position (column | row << 16) on, with their
// weights from weight on.
struct PaintedRun {
    uint32_t position;
    uint32_t weight;
    uint32_t count;
    size_t Texel(size_t width) const {
        return static_cast<size_t>(position >> 16) * width + (position & 0xffffu);
    }
};

// Cuts a cell's runs to their painted stretches (from the first texel with a weight to the last)
// from a bit per record, 1 where the weight is not 0; asks for the stretches' texture lines on the
// way. Returns how many stretches it appended to out.
STAMP_INLINE size_t CutRuns(const SurfacePointGrid::Cell& cell, const uint32_t* runPositions,
                            const uint16_t* runLengths, const uint8_t* paintedBits,
                            const uint32_t* cellWeights, uint32_t firstWeight, uint8_t* pixels, size_t width,
                            PaintedRun* out) {
    PaintedRun* next = out;
    uint32_t at = 0;
    for (uint32_t run = cell.firstRun; run < cell.endRun; ++run) {
        const uint32_t length = runLengths[run];
        uint32_t first, last;
        if (length <= 56) {
            uint64_t word;
            std::memcpy(&word, paintedBits + (at >> 3), sizeof word);
            const uint64_t bits = (word >> (at & 7)) & ((uint64_t{1} << length) - 1);
            if (bits == 0) {
                at += length;
                continue;
            }
            first = static_cast<uint32_t>(__builtin_ctzll(bits));
            last = 63u - static_cast<uint32_t>(__builtin_clzll(bits));
        } else {
            const uint32_t* runWeights = cellWeights + at;
            first = 0;
            while (first < length && runWeights[first] == 0)
                ++first;
            if (first == length) {
                at += length;
                continue;
            }
            last = length - 1;
            while (runWeights[last] == 0)
                --last;
        }
        // Stretches stay in one row, so the column moves by first without a carry into the row.
        const uint32_t position = runPositions[run] + first;
        const size_t texel = static_cast<size_t>(position >> 16) * width + (position & 0xffffu);
        __builtin_prefetch(pixels + texel * 4, 1);
        __builtin_prefetch(pixels + (texel + (last - first)) * 4, 1);
        *next++ = {position, firstWeight + at + first, last - first + 1};
        at += length;
    }
    return static_cast<size_t>(next - out);
}

// What one stamp needs while it walks its cells, and what it gathers.
struct StampPass {
    // In.
    const SurfacePointGrid* points;
    const StampCell* cells;
    size_t cellCount;
    glm::mat3 linear, perStep;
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
    // Scratch: the weights of all the cells' records (and a vector more), a cell's squared
    // distances, and a painted stretch per run.
    uint32_t* weights;
    float* distances;
    PaintedRun* paintedRuns;
    uint8_t* paintedBits; // a bit per record of a cell, and 8 bytes more
    // Out.
    size_t painted = 0;
    size_t runCount = 0; // painted stretches in paintedRuns
};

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

void StampPortable(StampPass& pass) {
    const SurfacePointGrid& points = *pass.points;
    const uint32_t* normals = points.PackedNormals();
    const uint32_t* runPositions = points.RunPositions();
    const uint16_t* runLengths = points.RunLengths();
    uint32_t* weights = pass.weights;
    float* distance2 = pass.distances;
    PaintedRun* paintedRuns = pass.paintedRuns;
    uint8_t* pixels = pass.pixels;
    const size_t width = pass.width;
    size_t painted = 0, runCount = 0;

    // Cells are too short for the hardware to see a stream: the records of a cell a few further on
    // are asked for while this one is worked on.
    auto fetch = [&](const StampCell& cell) {
        constexpr uint32_t Line = 64;
        const uint16_t* offsets = points.CellOffsets(cell);
        for (uint32_t i = 0; i < 3 * (cell.end - cell.begin); i += Line / sizeof(uint16_t))
            __builtin_prefetch(offsets + i);
        if (pass.localSpray)
            for (uint32_t r = cell.begin; r < cell.end; r += Line / sizeof(uint32_t))
                __builtin_prefetch(normals + r);
        for (uint32_t run = cell.firstRun; run < cell.endRun; run += Line / sizeof(uint32_t))
            __builtin_prefetch(runPositions + run);
    };
    // First every cell is weighed and its runs cut to their painted stretches, whose texture lines
    // are asked for on the way; then the stretches are blended, by when the lines have arrived.
    constexpr size_t FetchAhead = 4;
    for (size_t c = 0; c < std::min(FetchAhead, pass.cellCount); ++c)
        fetch(pass.cells[c]);
    uint32_t* cellWeights = weights;
    for (size_t c = 0; c < pass.cellCount; ++c) {
        if (c + FetchAhead < pass.cellCount) fetch(pass.cells[c + FetchAhead]);
        const StampCell& cell = pass.cells[c];
        // A point's world offset from the centre is an affine function of its quantised
        // coordinates. Whole vectors of records: those past the cell's end (the arrays are padded)
        // are weighed and then overwritten by the next cell's.
        const Vector3 origin = pass.linear * cell.base + pass.translationFromCentre;
        const uint32_t n = (cell.end - cell.begin + 7) & ~7u;
        const uint16_t* offsets = points.CellOffsets(cell);
        const uint32_t size = cell.end - cell.begin;
        SquaredDistances(offsets, offsets + size, offsets + 2 * size, n, pass.perStep, origin, distance2);
        Weigh(distance2, pass.localSpray ? normals + cell.begin : nullptr, n, pass.radius2, pass.falloff,
              pass.weightScale, pass.localSpray ? *pass.localSpray : Vector3(0.0f), cellWeights);

        // A bit per record, 1 where it paints.
        for (uint32_t j = 0; j < n; j += 8) {
            uint32_t bits = 0;
            for (uint32_t k = 0; k < 8; ++k)
                bits |= (cellWeights[j + k] != 0 ? 1u : 0u) << k;
            pass.paintedBits[j >> 3] = static_cast<uint8_t>(bits);
        }
        for (uint32_t i = 0; i < size; ++i)
            painted += cellWeights[i] != 0 ? 1u : 0u;
        // A run's texels lie side by side in a row: its painted stretch is blended in one pass along
        // memory (a weight of 0 leaves a texel as it is) and bounds the dirty rectangle once.
        runCount +=
            CutRuns(cell, runPositions, runLengths, pass.paintedBits, cellWeights,
                    static_cast<uint32_t>(cellWeights - weights), pixels, width, paintedRuns + runCount);
        cellWeights += size;
    }
    for (size_t r = 0; r < runCount; ++r) {
        const PaintedRun& run = paintedRuns[r];
        Blend(pixels + run.Texel(width) * 4, weights + run.weight, run.count, pass.targetRb, pass.targetGa);
    }
    pass.painted = painted;
    pass.runCount = runCount;
}

#if VELMORA_STAMP_AVX2
#define STAMP_AVX2 __attribute__((target("avx2,fma,bmi,popcnt")))

// The same stamp eight records and eight texels at a time. A cell's weights leave a bit per record
// (painted or not), from which a run's painted stretch and count come without a loop; stretches
// are blended by eight texels with masked loads and stores, so nothing beyond them is touched.
STAMP_AVX2 void StampAvx2(StampPass& pass) {
    const SurfacePointGrid& points = *pass.points;
    const uint32_t* normals = points.PackedNormals();
    const uint32_t* runPositions = points.RunPositions();
    const uint16_t* runLengths = points.RunLengths();
    uint32_t* weights = pass.weights;
    uint8_t* paintedBits = pass.paintedBits;
    PaintedRun* paintedRuns = pass.paintedRuns;
    uint8_t* pixels = pass.pixels;
    const size_t width = pass.width;
    size_t painted = 0, runCount = 0;

    const glm::mat3& m = pass.perStep;
    const __m256 m00 = _mm256_set1_ps(m[0][0]), m01 = _mm256_set1_ps(m[0][1]), m02 = _mm256_set1_ps(m[0][2]);
    const __m256 m10 = _mm256_set1_ps(m[1][0]), m11 = _mm256_set1_ps(m[1][1]), m12 = _mm256_set1_ps(m[1][2]);
    const __m256 m20 = _mm256_set1_ps(m[2][0]), m21 = _mm256_set1_ps(m[2][1]), m22 = _mm256_set1_ps(m[2][2]);
    const __m256 radius2 = _mm256_set1_ps(pass.radius2);
    const __m256 inner = _mm256_set1_ps(pass.falloff.inner), toUnit = _mm256_set1_ps(pass.falloff.toUnit);
    const __m256 scale = _mm256_set1_ps(pass.weightScale);
    const __m256 inner2 = _mm256_set1_ps(pass.falloff.inner * pass.falloff.inner);
    const __m256 allSet = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    const __m256i fullWeight = _mm256_set1_epi32(static_cast<int>(pass.weightScale + 0.5f));
    const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f);
    const __m256 threeHalves = _mm256_set1_ps(1.5f), two = _mm256_set1_ps(2.0f), three = _mm256_set1_ps(3.0f);
    const __m256 toSigned = _mm256_set1_ps(2.0f / 65535.0f), minusOne = _mm256_set1_ps(-1.0f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const bool facingTest = pass.localSpray != nullptr;
    const Vector3 spray = facingTest ? *pass.localSpray : Vector3(0.0f);
    const __m256 s0 = _mm256_set1_ps(spray.x), s1 = _mm256_set1_ps(spray.y), s2 = _mm256_set1_ps(spray.z);
    const __m256i low16 = _mm256_set1_epi32(0xffff);

    auto fetch = [&](const StampCell& cell) {
        constexpr uint32_t Line = 64;
        const uint16_t* offsets = points.CellOffsets(cell);
        for (uint32_t i = 0; i < 3 * (cell.end - cell.begin); i += Line / sizeof(uint16_t))
            _mm_prefetch(reinterpret_cast<const char*>(offsets + i), _MM_HINT_T0);
        if (facingTest)
            for (uint32_t r = cell.begin; r < cell.end; r += Line / sizeof(uint32_t))
                _mm_prefetch(reinterpret_cast<const char*>(normals + r), _MM_HINT_T0);
        for (uint32_t run = cell.firstRun; run < cell.endRun; run += Line / sizeof(uint32_t))
            _mm_prefetch(reinterpret_cast<const char*>(runPositions + run), _MM_HINT_T0);
        for (uint32_t run = cell.firstRun; run < cell.endRun; run += Line / sizeof(uint16_t))
            _mm_prefetch(reinterpret_cast<const char*>(runLengths + run), _MM_HINT_T0);
    };
    // Every cell's data asked for into the second-level cache at once, a few cells ahead into the first.
    for (size_t c = 0; c < pass.cellCount; ++c) {
        const StampCell& cell = pass.cells[c];
        const uint16_t* offsets = points.CellOffsets(cell);
        for (uint32_t i = 0; i < 3 * (cell.end - cell.begin); i += 32)
            _mm_prefetch(reinterpret_cast<const char*>(offsets + i), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(runPositions + cell.firstRun), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char*>(runLengths + cell.firstRun), _MM_HINT_T1);
    }
    constexpr size_t FetchAhead = 4;
    for (size_t c = 0; c < std::min(FetchAhead, pass.cellCount); ++c)
        fetch(pass.cells[c]);
    uint32_t* cellWeights = weights;
    for (size_t c = 0; c < pass.cellCount; ++c) {
        if (c + FetchAhead < pass.cellCount) fetch(pass.cells[c + FetchAhead]);
        const StampCell& cell = pass.cells[c];
        const Vector3 origin = pass.linear * cell.base + pass.translationFromCentre;
        const __m256 o0 = _mm256_set1_ps(origin.x), o1 = _mm256_set1_ps(origin.y),
                     o2 = _mm256_set1_ps(origin.z);
        const uint32_t n = cell.end - cell.begin;
        const uint16_t* offsets = points.CellOffsets(cell);
        for (uint32_t j = 0; j < n; j += 8) {
            const uint32_t r = cell.begin + j;
            const __m256 qx = _mm256_cvtepi32_ps(
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + j))));
            const __m256 qy = _mm256_cvtepi32_ps(
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + n + j))));
            const __m256 qz = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + 2 * n + j))));
            const __m256 ox =
                _mm256_fmadd_ps(m20, qz, _mm256_fmadd_ps(m10, qy, _mm256_fmadd_ps(m00, qx, o0)));
            const __m256 oy =
                _mm256_fmadd_ps(m21, qz, _mm256_fmadd_ps(m11, qy, _mm256_fmadd_ps(m01, qx, o1)));
            const __m256 oz =
                _mm256_fmadd_ps(m22, qz, _mm256_fmadd_ps(m12, qy, _mm256_fmadd_ps(m02, qx, o2)));
            const __m256 d2 = _mm256_fmadd_ps(oz, oz, _mm256_fmadd_ps(oy, oy, _mm256_mul_ps(ox, ox)));
            __m256 keep = _mm256_cmp_ps(d2, radius2, _CMP_LE_OQ);
            if (_mm256_testz_ps(keep, keep)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(cellWeights + j), _mm256_setzero_si256());
                paintedBits[j >> 3] = 0;
                continue;
            }
            // FalloffShape::AtSquared, the square root as d2 / sqrt(d2): the instruction's estimate
            // of 1 / sqrt refined by one Newton step, about as close as the portable one's. sqrt(0)
            // comes out as 0 * inf, a NaN, which the clamp below turns into t = 0, as for 0. Eight
            // points all within the hard core skip it: their falloff is 1.
            __m256i w = fullWeight;
            if (!_mm256_testc_ps(_mm256_cmp_ps(d2, inner2, _CMP_LE_OQ), allSet)) {
                __m256 y = _mm256_rsqrt_ps(d2);
                y = _mm256_mul_ps(
                    y,
                    _mm256_sub_ps(threeHalves, _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(half, d2), y), y)));
                __m256 t = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(d2, y), inner), toUnit);
                t = _mm256_min_ps(_mm256_max_ps(t, zero), one);
                const __m256 falloff = _mm256_sub_ps(
                    one, _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(three, _mm256_mul_ps(two, t))));
                w = _mm256_cvttps_epi32(_mm256_fmadd_ps(scale, falloff, half));
            }
            if (facingTest) {
                const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(normals + r));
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
                keep = _mm256_and_ps(keep, _mm256_cmp_ps(facing, zero, _CMP_LT_OQ));
            }
            const __m256i kept = _mm256_and_si256(w, _mm256_castps_si256(keep));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(cellWeights + j), kept);
            const uint32_t bits = static_cast<uint32_t>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(kept, _mm256_setzero_si256()))));
            paintedBits[j >> 3] = static_cast<uint8_t>(bits);
            painted +=
                static_cast<size_t>(__builtin_popcount(bits & (n - j >= 8 ? 0xffu : (1u << (n - j)) - 1)));
        }

        runCount +=
            CutRuns(cell, runPositions, runLengths, paintedBits, cellWeights,
                    static_cast<uint32_t>(cellWeights - weights), pixels, width, paintedRuns + runCount);
        cellWeights += n;
    }

    // Two channels per 32-bit lane pair, as Blend.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i evenBytes = _mm256_set1_epi32(0x00ff00ff),
                  oddBytes = _mm256_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m256i full = _mm256_set1_epi32(256), rounding = _mm256_set1_epi32(0x00800080);
    const __m256i targetRb = _mm256_set1_epi32(static_cast<int>(pass.targetRb));
    const __m256i targetGa = _mm256_set1_epi32(static_cast<int>(pass.targetGa));
    for (size_t r = 0; r < runCount; ++r) {
        const PaintedRun& run = paintedRuns[r];
        int* texels = reinterpret_cast<int*>(pixels + run.Texel(width) * 4);
        const uint32_t* runWeights = weights + run.weight;
        for (uint32_t i = 0; i < run.count; i += 8) {
            const __m256i inside =
                _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(run.count - i)), lanes);
            const __m256i dst = _mm256_maskload_epi32(texels + i, inside);
            const __m256i w = _mm256_and_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(runWeights + i)), inside);
            const __m256i keep = _mm256_sub_epi32(full, w);
            const __m256i rb = _mm256_and_si256(
                _mm256_srli_epi32(
                    _mm256_add_epi32(
                        _mm256_add_epi32(_mm256_mullo_epi32(targetRb, w),
                                         _mm256_mullo_epi32(_mm256_and_si256(dst, evenBytes), keep)),
                        rounding),
                    8),
                evenBytes);
            const __m256i ga = _mm256_and_si256(
                _mm256_add_epi32(
                    _mm256_add_epi32(
                        _mm256_mullo_epi32(targetGa, w),
                        _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(dst, 8), evenBytes), keep)),
                    rounding),
                oddBytes);
            _mm256_maskstore_epi32(texels + i, inside, _mm256_or_si256(rb, ga));
        }
    }
    pass.painted = painted;
    pass.runCount = runCount;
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
    size_t spanned = 0;
    for (const StampCell& cell : CellsInReach(bake.Points(), linear, glm::inverse(linear),
                                              Vector3(objectToWorld[3]), center, radius, &spanned)) {
        ++footprint.cells;
        footprint.runs += cell.endRun - cell.firstRun;
        footprint.records += cell.end - cell.begin;
    }
    const bool facingTest = sprayDirection != Vector3(0.0f);
    footprint.bytes =
        spanned * SurfacePointGrid::BytesPerCell + footprint.runs * SurfacePointGrid::BytesPerRun +
        footprint.records *
            (SurfacePointGrid::BytesPerPoint + (facingTest ? SurfacePointGrid::BytesPerNormal : 0));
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
    const SurfacePointGrid& points = bake.Points();
    const uint32_t tilesWide = static_cast<uint32_t>(texture.TilesWide());
    // Painted runs mark their tiles in a byte map, read back once per stamp over the dirty
    // rectangle's tiles.
    uint8_t* tileMark =
        TileMarks(static_cast<size_t>(tilesWide) *
                  ((texture.Height() + PaintTexture::TileSize - 1) >> PaintTexture::TileShift));
    const std::vector<StampCell>& cells = CellsInReach(points, linear, inverse, translation, center, radius);
    static thread_local std::vector<uint32_t> weights;
    static thread_local std::vector<float> distances;
    static thread_local std::vector<PaintedRun> paintedRuns;
    size_t records = 0, runs = 0;
    for (const StampCell& cell : cells) {
        records += cell.end - cell.begin;
        runs += cell.endRun - cell.firstRun;
    }
    // Scratch only grows, so that it is not cleared stamp after stamp.
    auto atLeast = [](auto& scratch, size_t size) {
        if (scratch.size() < size) scratch.resize(size);
    };
    atLeast(weights, records + SurfacePointGrid::Padding);
    atLeast(distances, static_cast<size_t>(points.LargestCell()) + SurfacePointGrid::Padding);
    atLeast(paintedRuns, runs);
    static thread_local std::vector<uint8_t> paintedBits;
    atLeast(paintedBits, points.LargestCell() / 8 + 16);

    // The world normal is inverse-transpose * n, and dot(inverse^T n, d) = dot(n, inverse d): the
    // facing test runs in object space against one pulled-back direction.
    const Vector3 localSpray = inverse * sprayDirection;

    StampPass pass{&points,
                   cells.data(),
                   cells.size(),
                   linear,
                   linear * points.Step(),
                   translation - center,
                   radius * radius,
                   FalloffShape(*this),
                   strength * 256.0f,
                   sprayDirection != Vector3(0.0f) ? &localSpray : nullptr,
                   target & 0x00ff00ffu,
                   (target >> 8) & 0x00ff00ffu,
                   texture.MutableData(),
                   static_cast<size_t>(texture.Width()),
                   tileMark,
                   tilesWide,
                   weights.data(),
                   distances.data(),
                   paintedRuns.data(),
                   paintedBits.data()};
    RunStamp(pass);
    if (pass.painted == 0) return 0;
    // The dirty rectangle and the tiles, once per painted stretch.
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (size_t r = 0; r < pass.runCount; ++r) {
        const PaintedRun& run = paintedRuns[r];
        const int left = static_cast<int>(run.position & 0xffffu), row = static_cast<int>(run.position >> 16);
        const int right = left + static_cast<int>(run.count) - 1;
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, row);
        maxY = std::max(maxY, row);
        const size_t tileRow = static_cast<size_t>(row >> PaintTexture::TileShift) * tilesWide;
        for (int tx = left >> PaintTexture::TileShift; tx <= right >> PaintTexture::TileShift; ++tx)
            tileMark[tileRow + tx] = 1;
    }
    // The tiles it paints, for readers that follow changes tile by tile (change counters).
    static thread_local std::vector<uint32_t> tiles;
    tiles.clear();
    for (int ty = minY >> PaintTexture::TileShift; ty <= maxY >> PaintTexture::TileShift; ++ty) {
        for (int tx = minX >> PaintTexture::TileShift; tx <= maxX >> PaintTexture::TileShift; ++tx) {
            const size_t tile = static_cast<size_t>(ty) * tilesWide + tx;
            if (tileMark[tile]) {
                tiles.push_back(static_cast<uint32_t>(tile));
                tileMark[tile] = 0;
            }
        }
    }
    texture.MarkDirty({minX, minY, maxX - minX + 1, maxY - minY + 1}, tiles);
    return pass.painted;
}

} // namespace Engine
