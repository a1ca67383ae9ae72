#include "engine/paint/SphereBrush.h"

#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Engine {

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
    float det = glm::determinant(linear);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) {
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

    const std::array<uint8_t, 4> target = PaintTexture::ToRgba8(color);
    const float radius2 = radius * radius;
    const int width = texture.Width();
    const double inverseWidth = 1.0 / width;
    uint8_t* pixels = texture.MutableData();
    const SurfacePointGrid& points = bake.Points();
    size_t painted = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;

    // Per cell, a point's offset from the centre in world space is an affine function of its
    // quantised coordinates. A branch-free pass keeps the points inside; only those are blended, so
    // the unpredictable inside/outside test never costs a mispredicted branch.
    const glm::mat3 perStep = linear * points.Step();
    // Spelled out in scalars so the compiler keeps them in registers across the loop.
    const float m00 = perStep[0][0], m01 = perStep[0][1], m02 = perStep[0][2];
    const float m10 = perStep[1][0], m11 = perStep[1][1], m12 = perStep[1][2];
    const float m20 = perStep[2][0], m21 = perStep[2][1], m22 = perStep[2][2];
    constexpr uint32_t Chunk = 128;
    uint32_t hits[Chunk];
    float hitDistance2[Chunk];
    points.ForEachCellInBox(query, [&](uint32_t begin, uint32_t end, const Vector3& cellBase) {
        const Vector3 origin = linear * cellBase + translation - center;
        for (uint32_t chunk = begin; chunk < end; chunk += Chunk) {
            uint32_t chunkEnd = std::min(end, chunk + Chunk), count = 0;
            for (uint32_t r = chunk; r < chunkEnd; ++r) {
                const Vector3 q = points.Offset(r);
                float ox = origin.x + m00 * q.x + m10 * q.y + m20 * q.z;
                float oy = origin.y + m01 * q.x + m11 * q.y + m21 * q.z;
                float oz = origin.z + m02 * q.x + m12 * q.y + m22 * q.z;
                float distance2 = ox * ox + oy * oy + oz * oz;
                hits[count] = r;
                hitDistance2[count] = distance2;
                count += distance2 <= radius2 ? 1u : 0u;
            }
            for (uint32_t k = 0; k < count; ++k) {
                float weight = strength * Falloff(std::sqrt(hitDistance2[k]));
                if (!(weight > 0.0f)) continue;
                uint32_t texel = points.Texel(hits[k]);
                uint8_t* rgba = pixels + static_cast<size_t>(texel) * 4;
                for (int c = 0; c < 4; ++c) {
                    float value = rgba[c] + (static_cast<float>(target[c]) - rgba[c]) * weight;
                    rgba[c] = static_cast<uint8_t>(value + 0.5f);
                }
                ++painted;
                // A hardware divide per texel would cost more than the blend; a reciprocal plus a
                // fix-up step gives the exact row.
                int y = static_cast<int>(static_cast<double>(texel) * inverseWidth);
                int x = static_cast<int>(texel) - y * width;
                if (x < 0) {
                    --y;
                    x += width;
                } else if (x >= width) {
                    ++y;
                    x -= width;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    });
    if (painted > 0) texture.MarkDirty({minX, minY, maxX - minX + 1, maxY - minY + 1});
    return painted;
}

} // namespace Engine
