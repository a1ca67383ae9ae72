#pragma once
// Counts, once per sampling interval of game time while enabled, how much of a paintable texture
// differs from a reference colour, over the texels a mask mesh covers (downsampled first). Its
// painted ratio is 0 until it has counted.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/paint/ChangeCounter.h"

#include <memory>
#include <span>

namespace Engine {

class Mesh;
class PaintableTexture;

class PaintChangeCounter : public Component {
public:
    Ref<PaintableTexture> source;
    float interval = 1.0f;
    int downsampleSteps = 0;
    Color referenceColor = Color::White();
    float tolerance = ChangeCounter::DefaultTolerance;

    static void Describe(TypeBuilder<PaintChangeCounter>& type);

    /// Only texels this mesh's UVs cover count; without a mask every texel counts.
    void SetMask(std::shared_ptr<const Mesh> mesh);
    void SetSource(PaintableTexture* texture) { source = texture; }
    /// Texels set here are left out even where the mask mesh covers them (parts of a surface that
    /// no brush can reach); it must have the texture's size, else it is ignored with a warning.
    /// Kept across SetMask.
    void SetExclusion(std::shared_ptr<const CoverageMask> excluded);
    /// The texels counted: the mask's coverage less the exclusion; empty before the first count.
    const CoverageMask& CountedMask() const { return _countedMask; }

    float PaintedRatio() const { return _last.Ratio(); }
    const ChangeCount& LastCount() const { return _last; }
    int Recounts() const { return _recounts; }
    /// Counts now, whatever the interval: only the blocks painted since the last count are
    /// counted again, so a counter whose texture no longer changes costs nothing.
    void Recount();

    /// Sum of differing over sum of counted texels of the set; 0 when nothing is counted.
    static float CombinedRatio(std::span<PaintChangeCounter* const> counters);

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    bool Prepare();
    std::shared_ptr<const Mesh> _mask;
    std::shared_ptr<const CoverageMask> _excluded;
    CoverageMask _countedMask;
    std::unique_ptr<ChangeCounter> _counter;
    int _counterWidth = 0, _counterHeight = 0, _counterSteps = -1;
    ChangeCount _last;
    double _sinceCount = 0.0;
    int _recounts = 0;
};

} // namespace Engine
