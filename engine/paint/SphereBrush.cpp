#include "engine/paint/SphereBrush.h"

#include "engine/core/Assert.h"
#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/paint/StampKernel.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <array>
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

// What the processor can run. The wide kernels are x86-64's (any compiler); the browser build
// has the SIMD128 one when it is compiled for WebAssembly SIMD, which a browser either runs or
// refuses to load, so there it is chosen when the page is built (see app/web/WebBuild.cmake).
bool Avx2Available() {
#if VELMORA_STAMP_X86_64
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                                  __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
    return available;
#else
    return false;
#endif
}

bool Avx512Available() {
#if VELMORA_STAMP_X86_64
    static const bool available = Avx2Available() && __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd");
    return available;
#else
    return false;
#endif
}

constexpr bool Simd128Available() { return VELMORA_STAMP_SIMD128 != 0; }

const Stamp::Kernel& KernelFor(SphereBrush::Kernel kernel) {
    switch (kernel) {
#if VELMORA_STAMP_X86_64
    case SphereBrush::Kernel::Avx512:
        return Stamp::Avx512;
    case SphereBrush::Kernel::Avx2:
        return Stamp::Avx2;
#endif
#if VELMORA_STAMP_SIMD128
    case SphereBrush::Kernel::Simd128:
        return Stamp::Simd128;
#endif
    default:
        return Stamp::Portable;
    }
}

// The widest kernel stamps may run.
std::atomic<SphereBrush::Kernel> widestAllowed{SphereBrush::Kernel::Avx512};

using Grid = SurfacePointGrid;
using Stamp::WhollyInCore;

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

void CopyMatrix(const glm::mat3& from, float (&to)[9]) {
    std::memcpy(to, &from[0][0], sizeof to);
}

// What a stamp keeps between stamps on its thread, so that it allocates nothing once warm. Every
// buffer only grows; tileMarks is all zero between stamps.
struct StampScratch {
    std::vector<Stamp::BlockRange> ranges; // of the grid's table the query spans
    std::vector<uint32_t> blocks;          // the blocks in reach, WhollyInCore marked
    std::vector<uint8_t> tileMarks;        // a byte per texture tile
    std::vector<uint32_t> byBlock;         // what each block painted and its corner
    std::vector<uint32_t> tiles;           // the tiles a stamp painted
};

StampScratch& ThreadScratch() {
    static thread_local StampScratch scratch;
    return scratch;
}

// What a stamp reads, found without reading any point; the blocks are scratch.blocks[0, count).
struct BlocksInReach {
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
BlocksInReach FindBlocks(const Stamp::Kernel& kernel, const Grid& points, const glm::mat3& linear,
                         const glm::mat3& inverse, const Vector3& translation, const Vector3& center,
                         float radius, float inner, StampScratch& scratch) {
    const Vector3 localCenter = inverse * (center - translation);
    Vector3 reach;
    for (int i = 0; i < 3; ++i)
        reach[i] = radius * glm::length(Vector3(inverse[0][i], inverse[1][i], inverse[2][i]));
    const MeshBounds query = MeshBounds::FromCenterExtents(localCenter, reach);

    const Grid::BlockBalls balls = points.Balls();
    // The ranges first, their balls asked for all at once, then tested: each range's balls would
    // otherwise be waited for in turn.
    scratch.ranges.clear();
    BlocksInReach found;
    found.spanned = points.ForEachBlocksNear(query, [&](uint32_t first, uint32_t end) {
        scratch.ranges.push_back({first, end});
        found.tested += end - first;
        // The range's first and last lines of each array, without a loop whose count varies: a
        // range is a row of cells, seldom more than two lines.
        for (const float* axis : {balls.x, balls.y, balls.z, balls.radius}) {
            __builtin_prefetch(axis + first);
            __builtin_prefetch(axis + end - 1);
        }
    });
    // Room for a vector past the last: kernels store whole vectors.
    if (scratch.blocks.size() < found.tested + Grid::Padding) scratch.blocks.resize(found.tested + Grid::Padding);
    Stamp::BallTest test{.x = balls.x,
                         .y = balls.y,
                         .z = balls.z,
                         .radius = balls.radius,
                         .linear = {},
                         .fromCentre = {translation.x - center.x, translation.y - center.y,
                                        translation.z - center.z},
                         .stretch = LargestStretch(linear),
                         .sphereRadius = radius,
                         .inner = inner};
    CopyMatrix(linear, test.linear);
    found.count = kernel.testBalls(test, scratch.ranges.data(), scratch.ranges.size(), scratch.blocks.data());
    return found;
}

// Where a block's points lie from the stamp's centre, in lengths that are the world's: the
// world offset linear * (base + step * q) + translation - centre, or, when the object's axes stay
// at right angles in the world, the offset from the centre pulled back into object space with each
// axis scaled by its world length. That gives the same distances with a third of the products per
// point, and is how objects are placed by a translation, a rotation and a scale.
void Place(Stamp::StampPass& pass, const glm::mat3& linear, const glm::mat3& inverse, const Vector3& translation,
           const Vector3& center, float step) {
    // At right angles within rounding: neglecting dot products of the axes up to 1e-6 of their
    // lengths' product moves a distance by at most about 1e-6 of itself.
    const float lengths[3] = {glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])};
    bool rightAngles = true;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            rightAngles =
                rightAngles && std::fabs(glm::dot(linear[i], linear[j])) <= 1e-6f * lengths[i] * lengths[j];
    glm::mat3 baseToOffset = linear;
    Vector3 originOffset = translation - center;
    if (rightAngles) {
        baseToOffset = glm::mat3(0.0f);
        for (int i = 0; i < 3; ++i)
            baseToOffset[i][i] = lengths[i];
        originOffset = -(baseToOffset * (inverse * (center - translation)));
    }
    pass.rightAngles = rightAngles;
    CopyMatrix(baseToOffset, pass.baseToOffset);
    CopyMatrix(baseToOffset * step, pass.perStep);
    std::memcpy(pass.originOffset, &originOffset[0], sizeof pass.originOffset);
}

#if VELMORA_ASSERTS
// What a kernel reports against what it changed: every changed texel lies within the rectangle
// and its tile is marked, and no more texels changed than it counts.
void CheckStamp(const PaintTexture& texture, const std::vector<uint8_t>& before, const Stamp::StampResult& result,
                const std::vector<uint8_t>& tileMarks) {
    const int width = texture.Width(), tilesWide = texture.TilesWide();
    size_t changed = 0;
    constexpr size_t Run = 64; // texels compared at once, then one by one where they differ
    for (size_t texel = 0; texel < texture.TexelCount(); ++texel) {
        if (texel % Run == 0) {
            const size_t bytes = std::min(Run, texture.TexelCount() - texel) * 4;
            if (std::memcmp(texture.Data() + texel * 4, before.data() + texel * 4, bytes) == 0) {
                texel += Run - 1;
                continue;
            }
        }
        if (std::memcmp(texture.Data() + texel * 4, before.data() + texel * 4, 4) == 0) continue;
        ++changed;
        const int x = static_cast<int>(texel % width), y = static_cast<int>(texel / width);
        VELMORA_ASSERT(x >= result.minX && x <= result.maxX && y >= result.minY && y <= result.maxY,
                       "a stamp's rectangle holds every texel it changed: a kernel must grow it round "
                       "each painted block's painted slots");
        VELMORA_ASSERT(tileMarks[(y >> PaintTexture::TileShift) * tilesWide + (x >> PaintTexture::TileShift)],
                       "a stamp marks the tile of every texel it changed: a kernel must mark each painted "
                       "block's tile, or change counters miss the change");
    }
    VELMORA_ASSERT(changed <= result.painted, "a stamp counts every texel it changed: a kernel must count "
                                              "each painted slot");
}
#endif

} // namespace

void SphereBrush::UseKernel(Kernel widest) {
    widestAllowed.store(widest, std::memory_order_relaxed);
}

SphereBrush::Kernel SphereBrush::ActiveKernel() {
    const Kernel allowed = widestAllowed.load(std::memory_order_relaxed);
    if (allowed == Kernel::Avx512 && Avx512Available()) return Kernel::Avx512;
    if ((allowed == Kernel::Avx512 || allowed == Kernel::Avx2) && Avx2Available()) return Kernel::Avx2;
    if (allowed != Kernel::Portable && Simd128Available()) return Kernel::Simd128;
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
    StampScratch& scratch = ThreadScratch();
    const BlocksInReach reach = FindBlocks(KernelFor(ActiveKernel()), points, linear, glm::inverse(linear),
                                           Vector3(objectToWorld[3]), center, radius, FalloffShape(*this).inner,
                                           scratch);
    const bool facingTest = sprayDirection != Vector3(0.0f);
    footprint.cells = reach.spanned;
    footprint.tested = reach.tested;
    footprint.blocks = reach.count;
    size_t measured = 0;
    for (size_t k = 0; k < reach.count; ++k) {
        const uint32_t entry = scratch.blocks[k];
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
    StampScratch& scratch = ThreadScratch();
    const uint32_t tilesWide = static_cast<uint32_t>(texture.TilesWide());
    // Painted blocks mark their tiles in a byte map, read back once per stamp over the dirty
    // rectangle's tiles.
    const size_t tileCount = static_cast<size_t>(tilesWide) *
                             ((texture.Height() + PaintTexture::TileSize - 1) >> PaintTexture::TileShift);
    if (scratch.tileMarks.size() < tileCount) scratch.tileMarks.resize(tileCount, 0);
    const FalloffShape falloff(*this);
    // One kernel for the whole stamp, whatever another thread asks for meanwhile.
    const Stamp::Kernel& kernel = KernelFor(ActiveKernel());
    const BlocksInReach reach =
        FindBlocks(kernel, points, linear, inverse, translation, center, radius, falloff.inner, scratch);
    if (scratch.byBlock.size() < 2 * reach.count) scratch.byBlock.resize(2 * reach.count);

    // The world normal is inverse-transpose * n, and dot(inverse^T n, d) = dot(n, inverse d): the
    // facing test runs in object space against one pulled-back direction.
    const Vector3 localSpray = inverse * sprayDirection;
    Stamp::StampPass pass{.headers = points.Blocks(),
                          .offsets = points.BlockOffsets(0),
                          .normals = points.BlockNormals(0),
                          .blocks = scratch.blocks.data(),
                          .blockCount = reach.count,
                          .rightAngles = false,
                          .baseToOffset = {},
                          .originOffset = {},
                          .perStep = {},
                          .radius2 = radius * radius,
                          .toUnit = falloff.toUnit,
                          .innerToUnit = falloff.inner * falloff.toUnit,
                          .weightScale = strength * 256.0f,
                          .facingTest = sprayDirection != Vector3(0.0f),
                          .localSpray = {localSpray.x, localSpray.y, localSpray.z},
                          .targetRb = target & 0x00ff00ffu,
                          .targetGa = (target >> 8) & 0x00ff00ffu,
                          .pixels = texture.MutableData(),
                          .width = static_cast<size_t>(texture.Width()),
                          .tileMark = scratch.tileMarks.data(),
                          .tilesWide = tilesWide,
                          .paintedSlots = scratch.byBlock.data(),
                          .corners = scratch.byBlock.data() + reach.count,
                          .result = {}};
    Place(pass, linear, inverse, translation, center, points.Step());
#if VELMORA_ASSERTS
    const std::vector<uint8_t> before(texture.Data(), texture.Data() + texture.ByteSize());
#endif
    kernel.stamp(pass);
    const Stamp::StampResult& result = pass.result;
#if VELMORA_ASSERTS
    CheckStamp(texture, before, result, scratch.tileMarks);
#endif
    if (result.painted == 0) return 0;
    // The tiles it paints, for readers that follow changes tile by tile (change counters).
    std::vector<uint32_t>& tiles = scratch.tiles;
    tiles.clear();
    for (int ty = result.minY >> PaintTexture::TileShift; ty <= result.maxY >> PaintTexture::TileShift; ++ty) {
        for (int tx = result.minX >> PaintTexture::TileShift; tx <= result.maxX >> PaintTexture::TileShift;
             ++tx) {
            const size_t tile = static_cast<size_t>(ty) * tilesWide + tx;
            if (scratch.tileMarks[tile]) {
                tiles.push_back(static_cast<uint32_t>(tile));
                scratch.tileMarks[tile] = 0;
            }
        }
    }
    texture.MarkDirty(
        {result.minX, result.minY, result.maxX - result.minX + 1, result.maxY - result.minY + 1}, tiles);
    return result.painted;
}

} // namespace Engine
