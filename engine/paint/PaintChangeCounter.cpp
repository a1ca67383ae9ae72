/*
 * Counts how far a paintable texture differs from a reference colour by building a texel mask,
 * handing it to a ChangeCounter and rerunning that counter on a timer. OnUpdate gathers frame time
 * and calls Recount, which has Prepare make or reuse the counter before storing the new result in
 * _last. The setters drop the counter, so a new mesh or exclusion takes effect at the next count,
 * while _last keeps the old result until then.
 */
#include "engine/paint/PaintChangeCounter.h"

#include "engine/core/TypeInfo.h"
#include "engine/paint/MeshBake.h"
#include "engine/paint/MeshBakeCache.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {
TypeRegistration<PaintChangeCounter, Component> registration;
}

void PaintChangeCounter::Describe(TypeBuilder<PaintChangeCounter>& type) {
    type.Field("source", &PaintChangeCounter::source)
        .Field("interval", &PaintChangeCounter::interval)
        .Field("downsampleSteps", &PaintChangeCounter::downsampleSteps)
        .Field("referenceColor", &PaintChangeCounter::referenceColor)
        .Field("tolerance", &PaintChangeCounter::tolerance);
}

void PaintChangeCounter::SetMask(std::shared_ptr<const Mesh> mesh) {
    _mask = std::move(mesh);
    _counter.reset();
}

void PaintChangeCounter::SetExclusion(std::shared_ptr<const CoverageMask> excluded) {
    _excluded = std::move(excluded);
    _counter.reset();
}

bool PaintChangeCounter::Prepare() {
    PaintableTexture* texture = source.Get();
    if (!texture) return false;
    const PaintTexture& pixels = texture->Texture();
    // The mask and counter are reused while the texture size and downsampling steps stand; SetMask
    // and SetExclusion force a rebuild by resetting _counter.
    if (_counter && _counterWidth == pixels.Width() && _counterHeight == pixels.Height() &&
        _counterSteps == downsampleSteps) {
        return true;
    }
    CoverageMask mask(pixels.Width(), pixels.Height());
    if (_mask) {
        // The temporary shared_ptr keeps the bake alive until its coverage is copied, so the
        // exclusion below edits a copy and not the shared bake.
        mask = MeshBakeCache::Shared().Get(*_mask, pixels.Width(), pixels.Height())->Coverage();
    } else {
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                mask.Set(x, y);
    }
    if (_excluded && (_excluded->Width() != mask.Width() || _excluded->Height() != mask.Height())) {
        Log::Warning("PaintChangeCounter: the exclusion on '" + GetSceneObject().Path() + "' is " +
                     std::to_string(_excluded->Width()) + " x " + std::to_string(_excluded->Height()) +
                     ", the texture " + std::to_string(mask.Width()) + " x " + std::to_string(mask.Height()) +
                     "; every masked texel counts.");
        // Dropped so that later rebuilds don't repeat the warning.
        _excluded.reset();
    }
    if (_excluded) {
        const std::vector<uint64_t>& out = _excluded->Words();
        for (size_t word = 0; word < out.size(); ++word) {
            uint64_t bits = out[word];
            while (bits) {
                int bit = __builtin_ctzll(bits);
                // Clears the lowest set bit, so the loop runs once per excluded texel: bit 3 of
                // word 1 is texel 67.
                bits &= bits - 1;
                mask.Set(word * 64 + static_cast<size_t>(bit), false);
            }
        }
    }
    _counter = std::make_unique<ChangeCounter>(mask, downsampleSteps, referenceColor, tolerance);
    _countedMask = std::move(mask);
    _counterWidth = pixels.Width();
    _counterHeight = pixels.Height();
    _counterSteps = downsampleSteps;
    return true;
}

void PaintChangeCounter::Recount() {
    if (!Prepare()) return;
    _last = _counter->Update(source->Texture());
    ++_recounts;
}

void PaintChangeCounter::OnEnable() {
    _sinceCount = 0.0;
}

void PaintChangeCounter::OnUpdate() {
    _sinceCount += Time::DeltaTime();
    // The small allowance lets frame times that sum to just under the interval count now, not a
    // frame later.
    if (_sinceCount + 1e-6 < interval) return;
    // Time beyond the interval is discarded: at 0.3 s frames, an interval of 1 counts every 1.2 s.
    _sinceCount = 0.0;
    Recount();
}

float PaintChangeCounter::CombinedRatio(std::span<PaintChangeCounter* const> counters) {
    ChangeCount total;
    // Adding counts before dividing weights each counter by its texels: 10 of 100 and 300 of 300
    // give 0.775, not the mean 0.55.
    for (PaintChangeCounter* counter : counters) {
        if (counter) total += counter->_last;
    }
    return total.Ratio();
}

} // namespace Engine
