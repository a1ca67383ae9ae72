#include "engine/paint/SphereBrush.h"

#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <algorithm>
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

// Weights in 1/256ths of n points inside the sphere: strength * falloff, and with normals 0 where
// the surface does not face the spray. No branch, square root instruction or division per point,
// so the compiler vectorises it.
void Weigh(const float* __restrict distance2, const uint32_t* __restrict normals, uint32_t n,
           const FalloffShape& falloff, float weightScale, const Vector3& spray, uint32_t* __restrict out) {
    for (uint32_t i = 0; i < n; ++i)
        out[i] =
            static_cast<uint32_t>(static_cast<int>(weightScale * falloff.AtSquared(distance2[i]) + 0.5f));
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

// A grid cell a stamp reads: its records [begin, end) and its corner.
struct StampCell {
    uint32_t begin, end;
    Vector3 base;
};

// The cells whose points may lie within the world sphere. The sphere pulled back into object space
// is an ellipsoid centred on the pulled-back centre; along object axis i it reaches
// radius * |row i of the inverse|, and its bounding box is the grid query. A cell's world image is
// a parallelepiped around its centre's image, no point of it further away than half its longest
// diagonal, so cells wholly beyond the sphere are left unread (the slack covers rounding).
const std::vector<StampCell>& CellsInReach(const SurfacePointGrid& points, const glm::mat3& linear,
                                           const glm::mat3& inverse, const Vector3& translation,
                                           const Vector3& center, float radius) {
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
    points.ForEachCellInBox(query, [&](uint32_t begin, uint32_t end, const Vector3& cellBase) {
        const Vector3 offset = linear * (cellBase + toCellCentre) + translation - center;
        if (glm::dot(offset, offset) <= beyond2) cells.push_back({begin, end, cellBase});
    });
    return cells;
}

// Scratch kept between stamps: one byte per texture tile, all zero between stamps.
uint8_t* TileMarks(size_t tiles) {
    static thread_local std::vector<uint8_t> marks;
    if (marks.size() < tiles) marks.resize(tiles, 0);
    return marks.data();
}

} // namespace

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
    for (const StampCell& cell : CellsInReach(bake.Points(), linear, glm::inverse(linear),
                                              Vector3(objectToWorld[3]), center, radius)) {
        ++footprint.cells;
        footprint.records += cell.end - cell.begin;
    }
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
    const uint32_t targetRb = target & 0x00ff00ffu, targetGa = (target >> 8) & 0x00ff00ffu;
    const float radius2 = radius * radius;
    const FalloffShape falloff(*this);
    const float weightScale = strength * 256.0f;

    const size_t width = static_cast<size_t>(texture.Width());
    const uint32_t tilesWide = static_cast<uint32_t>(texture.TilesWide());
    uint8_t* pixels = texture.MutableData();
    const SurfacePointGrid& points = bake.Points();
    // Painted texels mark their tiles in a byte map, read back once per stamp over the dirty
    // rectangle's tiles.
    uint8_t* tileMark =
        TileMarks(static_cast<size_t>(tilesWide) *
                  ((texture.Height() + PaintTexture::TileSize - 1) >> PaintTexture::TileShift));

    // The world normal is inverse-transpose * n, and dot(inverse^T n, d) = dot(n, inverse d): the
    // facing test runs in object space against one pulled-back direction.
    const bool facingTest = sprayDirection != Vector3(0.0f);
    const Vector3 localSpray = inverse * sprayDirection;

    const std::vector<StampCell>& cells = CellsInReach(points, linear, inverse, translation, center, radius);

    // Per cell, a point's world offset from the centre is an affine function of its quantised
    // coordinates: a vectorised pass measures a chunk of a cell's points and a branch-free pass keeps
    // those inside; then a vectorised pass weighs a batch of them, and only those with a weight are
    // blended.
    const glm::mat3 perStep = linear * points.Step();
    constexpr uint32_t Chunk = 256;
    alignas(16) float distance2[Chunk];
    alignas(16) float hitDistance2[Chunk];
    alignas(16) uint32_t hitNormal[Chunk];
    alignas(16) uint32_t hitTexel[Chunk];
    alignas(16) uint32_t hitWeight[Chunk];
    const uint16_t* offsetsX = points.OffsetsX();
    const uint16_t* offsetsY = points.OffsetsY();
    const uint16_t* offsetsZ = points.OffsetsZ();
    const uint32_t* normals = points.PackedNormals();
    const uint32_t* texels = points.TexelPositions();
    size_t painted = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    // Cells are too short for the hardware to see a stream: every cell's records are asked for
    // into the second-level cache at once, and those of a cell a few further on into the first
    // while this one is worked on.
    for (const StampCell& cell : cells) {
        for (uint32_t r = cell.begin; r < cell.end; r += 32) {
            __builtin_prefetch(offsetsX + r, 0, 2);
            __builtin_prefetch(offsetsY + r, 0, 2);
            __builtin_prefetch(offsetsZ + r, 0, 2);
        }
        for (uint32_t r = cell.begin; r < cell.end; r += 16)
            __builtin_prefetch(texels + r, 0, 2);
    }
    auto fetch = [&](const StampCell& cell) {
        constexpr uint32_t Line = 64;
        for (uint32_t r = cell.begin; r < cell.end; r += Line / sizeof(uint16_t)) {
            __builtin_prefetch(offsetsX + r);
            __builtin_prefetch(offsetsY + r);
            __builtin_prefetch(offsetsZ + r);
        }
        for (uint32_t r = cell.begin; r < cell.end; r += Line / sizeof(uint32_t)) {
            __builtin_prefetch(texels + r);
            if (facingTest) __builtin_prefetch(normals + r);
        }
    };
    // Points inside the sphere gather across cells (a cell holds a handful), so weighing and
    // blending run over long batches rather than a cell's few points at a time.
    uint32_t pending = 0;
    auto flush = [&] {
        Weigh(hitDistance2, facingTest ? hitNormal : nullptr, pending, falloff, weightScale, localSpray,
              hitWeight);
        // Weights that round to nothing and surface facing away paint nothing.
        uint32_t kept = 0;
        for (uint32_t k = 0; k < pending; ++k) {
            hitTexel[kept] = hitTexel[k];
            hitWeight[kept] = hitWeight[k];
            kept += hitWeight[k] != 0 ? 1u : 0u;
        }
        pending = 0;
        // Bounds of the painted texels: reductions the compiler vectorises. Rows are the high
        // halves, so the rows' bounds come from the positions' own.
        uint32_t lowest = UINT32_MAX, highest = 0;
        int left = INT_MAX, right = INT_MIN;
        for (uint32_t k = 0; k < kept; ++k) {
            const uint32_t position = hitTexel[k];
            const int x = static_cast<int>(position & 0xffffu);
            lowest = std::min(lowest, position);
            highest = std::max(highest, position);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (kept > 0) {
            minX = std::min(minX, left);
            maxX = std::max(maxX, right);
            minY = std::min(minY, static_cast<int>(lowest >> 16));
            maxY = std::max(maxY, static_cast<int>(highest >> 16));
        }
        for (uint32_t k = 0; k < kept; ++k) {
            const uint32_t w = hitWeight[k];
            const uint32_t x = hitTexel[k] & 0xffffu, y = hitTexel[k] >> 16;
            uint8_t* rgba = pixels + (static_cast<size_t>(y) * width + x) * 4;
            // Two channels per 32-bit lane pair, weight in 1/256ths: no lane can overflow,
            // since 255 * 256 + 128 < 65536; a full weight gives the colour exactly.
            const uint32_t keep = 256 - w;
            uint32_t dst;
            std::memcpy(&dst, rgba, 4);
            const uint32_t rb =
                ((targetRb * w + (dst & 0x00ff00ffu) * keep + 0x00800080u) >> 8) & 0x00ff00ffu;
            const uint32_t ga =
                ((targetGa * w + ((dst >> 8) & 0x00ff00ffu) * keep + 0x00800080u) >> 8) & 0x00ff00ffu;
            const uint32_t out = rb | (ga << 8);
            std::memcpy(rgba, &out, 4);
            tileMark[(y >> PaintTexture::TileShift) * tilesWide + (x >> PaintTexture::TileShift)] = 1;
        }
        painted += kept;
    };
    constexpr size_t FetchAhead = 4;
    for (size_t c = 0; c < std::min(FetchAhead, cells.size()); ++c)
        fetch(cells[c]);
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c + FetchAhead < cells.size()) fetch(cells[c + FetchAhead]);
        const StampCell& cell = cells[c];
        const Vector3 origin = linear * cell.base + translation - center;
        for (uint32_t chunk = cell.begin; chunk < cell.end; chunk += Chunk) {
            const uint32_t n = std::min(cell.end - chunk, Chunk);
            if (pending + n > Chunk) flush();
            SquaredDistances(offsetsX + chunk, offsetsY + chunk, offsetsZ + chunk, n, perStep, origin,
                             distance2);
            // Inside or not is a coin toss near the rim: no branch per point.
            uint32_t inside = pending;
            for (uint32_t i = 0; i < n; ++i) {
                hitDistance2[inside] = distance2[i];
                hitTexel[inside] = texels[chunk + i];
                inside += distance2[i] <= radius2 ? 1u : 0u;
            }
            if (facingTest) {
                uint32_t k = pending;
                for (uint32_t i = 0; i < n; ++i) {
                    hitNormal[k] = normals[chunk + i];
                    k += distance2[i] <= radius2 ? 1u : 0u;
                }
            }
            // Fetch the texture's lines while the rest of the batch is gathered and weighed.
            for (uint32_t k = pending; k < inside; ++k)
                __builtin_prefetch(
                    pixels + (static_cast<size_t>(hitTexel[k] >> 16) * width + (hitTexel[k] & 0xffffu)) * 4,
                    1);
            pending = inside;
        }
    }
    if (pending > 0) flush();
    if (painted == 0) return 0;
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
    return painted;
}

} // namespace Engine
