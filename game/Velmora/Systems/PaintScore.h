#pragma once
// How well a finished chair is painted, measured the way the painting bar measures: coverage is
// the share of counted (reachable) texels that differ from white, downsampled as the parts'
// counters are; the wish share is the share of the painted texels, at full size, that lie within
// the counter's tolerance of the wished colour. Both are 0 when there is nothing to count.
#include "Velmora/Model/RewardConfigData.h"

#include "engine/math/Color.h"
#include "engine/paint/ChangeCounter.h"
#include "engine/paint/CoverageMask.h"
#include "engine/paint/PaintTexture.h"

#include <cstdint>
#include <span>

namespace Velmora::Systems {

struct PaintScore {
    float coverage = 0.0f;
    float wishShare = 0.0f;
    uint64_t paintedTexels = 0; // full size, within the masks
    uint64_t wishedTexels = 0;

    struct Surface {
        const Engine::PaintTexture* texture = nullptr;
        /// The texels that count (the counter's mask less the unreachable ones); same size as texture.
        const Engine::CoverageMask* counted = nullptr;
        int downsampleSteps = 0;
    };

    /// Surfaces with a missing texture or mask, or sizes that differ, are skipped.
    static PaintScore Measure(std::span<const Surface> surfaces, const Engine::Color& wish,
                              float tolerance = Engine::ChangeCounter::DefaultTolerance);

    /// As the counter compares: in bytes, the largest channel difference above tolerance * 255.
    static bool Differs(const Engine::Color& a, const Engine::Color& b, float tolerance);
    /// The first colour of the configuration within the counter's tolerance of color, or null.
    static const Model::PaintColour* NameOf(const Model::RewardConfigData& config, const Engine::Color& color);
};

} // namespace Velmora::Systems
