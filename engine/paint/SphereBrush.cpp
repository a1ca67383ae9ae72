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
                   std::to_string(texture.Height()) + " but the bake is " + std::to_string(bake.Width()) + " x " +
                   std::to_string(bake.Height()));
        return 0;
    }
    float strength = std::clamp(opacity, 0.0f, 1.0f);
    if (!(radius > 0.0f) || !std::isfinite(radius) || !(strength > 0.0f) || bake.CoveredTexels() == 0) return 0;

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
    uint8_t* pixels = texture.MutableData();
    const SurfacePointGrid& points = bake.Points();
    size_t painted = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;

    points.ForEachInBox(query, [&](size_t record, const Vector3& point) {
        Vector3 offset = linear * point + translation - center;
        float distance2 = glm::dot(offset, offset);
        if (distance2 > radius2) return;
        float weight = strength * Falloff(std::sqrt(distance2));
        if (!(weight > 0.0f)) return;
        uint32_t texel = points.Texel(record);
        uint8_t* rgba = pixels + static_cast<size_t>(texel) * 4;
        for (int c = 0; c < 4; ++c) {
            float value = rgba[c] + (static_cast<float>(target[c]) - rgba[c]) * weight;
            rgba[c] = static_cast<uint8_t>(value + 0.5f);
        }
        ++painted;
        int x = static_cast<int>(texel % static_cast<uint32_t>(width));
        int y = static_cast<int>(texel / static_cast<uint32_t>(width));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    });
    if (painted > 0) texture.MarkDirty({minX, minY, maxX - minX + 1, maxY - minY + 1});
    return painted;
}

} // namespace Engine
