/*
 * Scores painted surfaces by counting the same masked texels twice. Measure has an engine
 * ChangeCounter count each surface at its downsampled size for the coverage, then walks the
 * full-size texels itself to count the painted ones and, among those, the wished ones. Colours are
 * compared as bytes by their largest channel difference, so Differs and Measure read a tolerance
 * the same way.
 */
#include "Velmora/Systems/PaintScore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velmora::Systems {

namespace {
int Byte(float channel) {
    return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
// The limit is in byte steps and must be exceeded: at 25.5, a difference of 25 still matches and
// 26 differs. The texel's fourth byte is not compared.
bool TexelDiffers(const uint8_t* texel, const int reference[3], float limit) {
    int difference = std::max({std::abs(texel[0] - reference[0]), std::abs(texel[1] - reference[1]),
                               std::abs(texel[2] - reference[2])});
    return static_cast<float>(difference) > limit;
}
} // namespace

bool PaintScore::Differs(const Engine::Color& a, const Engine::Color& b, float tolerance) {
    int difference = std::max({std::abs(Byte(a.r) - Byte(b.r)), std::abs(Byte(a.g) - Byte(b.g)),
                               std::abs(Byte(a.b) - Byte(b.b))});
    return static_cast<float>(difference) > tolerance * 255.0f;
}

const Model::PaintColour* PaintScore::NameOf(const Model::RewardConfigData& config, const Engine::Color& color) {
    // When two colours both lie within the tolerance, their order in the configuration decides.
    // The result points into config, so it must not outlive it.
    for (const Model::PaintColour& colour : config.colours) {
        if (!Differs(colour.color, color, Engine::ChangeCounter::DefaultTolerance)) return &colour;
    }
    return nullptr;
}

PaintScore PaintScore::Measure(std::span<const Surface> surfaces, const Engine::Color& wish, float tolerance) {
    PaintScore score;
    Engine::ChangeCount total;
    const int white[3] = {255, 255, 255};
    const int wished[3] = {Byte(wish.r), Byte(wish.g), Byte(wish.b)};
    const float limit = tolerance * 255.0f;
    for (const Surface& surface : surfaces) {
        if (!surface.texture || !surface.counted) continue;
        const Engine::PaintTexture& texture = *surface.texture;
        const Engine::CoverageMask& mask = *surface.counted;
        // One index addresses both the mask and the pixels below, so unequal sizes would pair the
        // wrong texels or run past the smaller buffer.
        if (texture.Width() != mask.Width() || texture.Height() != mask.Height() || texture.IsEmpty()) continue;
        Engine::ChangeCounter counter(mask, surface.downsampleSteps, Engine::Color::White(), tolerance);
        total += counter.Recount(texture);
        const uint8_t* pixels = texture.Data();
        for (size_t i = 0; i < texture.TexelCount(); ++i) {
            if (!mask.IsCovered(i) || !TexelDiffers(pixels + 4 * i, white, limit)) continue;
            ++score.paintedTexels;
            // Tested only on texels already counted as painted, so wishedTexels cannot exceed
            // paintedTexels and the share stays within 0 to 1.
            if (!TexelDiffers(pixels + 4 * i, wished, limit)) ++score.wishedTexels;
        }
    }
    score.coverage = total.Ratio();
    score.wishShare = score.paintedTexels == 0
                          ? 0.0f
                          : static_cast<float>(score.wishedTexels) / static_cast<float>(score.paintedTexels);
    return score;
}

} // namespace Velmora::Systems
