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

} // namespace

float SphereBrush::Falloff(float distance) const {
    if (!(distance <= radius)) return 0.0f;
    float inner = std::clamp(hardness, 0.0f, 1.0f) * radius;
    if (distance <= inner) return 1.0f;
    float t = (distance - inner) / (radius - inner);
    return 1.0f - t * t * (3.0f - 2.0f * t);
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

    // The world sphere pulled back into object space is an ellipsoid centred on the pulled-back
    // centre; along object axis i it reaches radius * |row i of the inverse|. Its bounding box is the
    // query, and candidates are then tested exactly in world space.
    Vector3 localCenter = inverse * (center - translation);
    Vector3 reach;
    for (int i = 0; i < 3; ++i)
        reach[i] = radius * glm::length(Vector3(inverse[0][i], inverse[1][i], inverse[2][i]));
    MeshBounds query = MeshBounds::FromCenterExtents(localCenter, reach);

    const std::array<uint8_t, 4> rgba8 = PaintTexture::ToRgba8(color);
    uint32_t target;
    std::memcpy(&target, rgba8.data(), 4);
    const uint32_t targetRb = target & 0x00ff00ffu, targetGa = (target >> 8) & 0x00ff00ffu;
    const float radius2 = radius * radius;
    const int width = texture.Width();
    const double inverseWidth = 1.0 / width;
    int widthShift = -1; // texel rows by a shift where the width is a power of two
    if ((width & (width - 1)) == 0)
        for (widthShift = 0; (1 << widthShift) < width; ++widthShift) {
        }
    const float inner = std::clamp(hardness, 0.0f, 1.0f) * radius;
    const float inner2 = inner * inner;
    const uint32_t fullWeight = static_cast<uint32_t>(strength * 256.0f + 0.5f);
    uint8_t* pixels = texture.MutableData();
    const SurfacePointGrid& points = bake.Points();
    size_t painted = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    // The tiles it paints, for readers that follow changes tile by tile (change counters).
    static thread_local std::vector<uint32_t> tiles;
    tiles.clear();
    uint32_t lastTile = UINT32_MAX;
    const int tilesWide = texture.TilesWide();

    // Per cell, a point's world offset from the centre is an affine function of its quantised
    // coordinates: a vectorised pass measures a cell's points, a branch-free pass keeps those
    // inside, and only they are blended.
    // The world normal is inverse-transpose * n, and dot(inverse^T n, d) = dot(n, inverse d): the
    // facing test runs in object space against one pulled-back direction.
    const bool facingTest = sprayDirection != Vector3(0.0f);
    const Vector3 localSpray = inverse * sprayDirection;
    const uint32_t* normals = points.PackedNormals();

    const glm::mat3 perStep = linear * points.Step();
    constexpr uint32_t Chunk = 256;
    uint32_t hits[Chunk];
    float distance2[Chunk];
    points.ForEachCellInBox(query, [&](uint32_t begin, uint32_t end, const Vector3& cellBase) {
        const Vector3 origin = linear * cellBase + translation - center;
        for (uint32_t chunk = begin; chunk < end; chunk += Chunk) {
            const uint32_t n = std::min(end - chunk, Chunk);
            SquaredDistances(points.OffsetsX() + chunk, points.OffsetsY() + chunk, points.OffsetsZ() + chunk,
                             n, perStep, origin, distance2);
            // Compact without a branch per point: inside or not is a coin toss near the rim.
            uint32_t count = 0;
            for (uint32_t i = 0; i < n; ++i) {
                float d2 = distance2[i];
                hits[count] = chunk + i;
                distance2[count] = d2;
                count += d2 <= radius2 ? 1u : 0u;
            }
            for (uint32_t k = 0; k < count; ++k) {
                if (facingTest &&
                    glm::dot(SurfacePointGrid::UnnormalisedNormal(normals[hits[k]]), localSpray) >= 0.0f)
                    continue;
                // Inside the hard core the falloff is 1: no square root, and at full weight the
                // texel simply becomes the colour.
                uint32_t w = fullWeight;
                if (distance2[k] > inner2) {
                    float weight = strength * Falloff(std::sqrt(distance2[k]));
                    w = static_cast<uint32_t>(weight * 256.0f + 0.5f);
                    if (w == 0) continue; // a weight that rounds to nothing paints nothing
                }
                uint32_t texel = points.Texel(hits[k]);
                uint8_t* rgba = pixels + static_cast<size_t>(texel) * 4;
                uint32_t out = target;
                if (w < 256) {
                    // Two channels per 32-bit lane pair, weight in 1/256ths: no lane can overflow,
                    // since 255 * 256 + 128 < 65536.
                    uint32_t keep = 256 - w, dst;
                    std::memcpy(&dst, rgba, 4);
                    uint32_t rb =
                        ((targetRb * w + (dst & 0x00ff00ffu) * keep + 0x00800080u) >> 8) & 0x00ff00ffu;
                    uint32_t ga =
                        ((targetGa * w + ((dst >> 8) & 0x00ff00ffu) * keep + 0x00800080u) >> 8) & 0x00ff00ffu;
                    out = rb | (ga << 8);
                }
                std::memcpy(rgba, &out, 4);
                ++painted;
                int x, y;
                if (widthShift >= 0) {
                    y = static_cast<int>(texel >> widthShift);
                    x = static_cast<int>(texel & static_cast<uint32_t>(width - 1));
                } else {
                    // A hardware divide per texel would cost more than the blend; a reciprocal
                    // plus a fix-up step gives the exact row.
                    y = static_cast<int>(static_cast<double>(texel) * inverseWidth);
                    x = static_cast<int>(texel) - y * width;
                    if (x < 0) {
                        --y;
                        x += width;
                    } else if (x >= width) {
                        ++y;
                        x -= width;
                    }
                }
                const uint32_t tile = static_cast<uint32_t>((y >> PaintTexture::TileShift) * tilesWide +
                                                            (x >> PaintTexture::TileShift));
                if (tile != lastTile) {
                    tiles.push_back(tile);
                    lastTile = tile;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    });
    if (painted > 0) texture.MarkDirty({minX, minY, maxX - minX + 1, maxY - minY + 1}, tiles);
    return painted;
}

} // namespace Engine
