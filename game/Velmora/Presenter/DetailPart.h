#pragma once
// One paintable piece of a chair detail, painted in the pass of its paintingGroupIndex. Until its
// pass is prepared its collider, paintable surface, texture and change counter are all off, so the
// spray can neither reach it nor does it report. Prepared, it takes fresh copies of the light
// material, moves to the paintable layer and, polling its counter every 0.5 s ("UpdateRoutine"),
// reports each change of its painted ratio. Completing locks it again (layer 0, collider and
// surface off); the counter, texture and materials keep what they have.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/paint/PaintableSurface.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/physics/Collider.h"

namespace Velmora::Presenter {

class DetailPart : public Engine::Component {
public:
    /// Authored: the painting pass this part belongs to.
    int paintingGroupIndex = 0;

    /// Raised with the part each time it is completed.
    Engine::Event<DetailPart*> Completed;
    /// Raised with the new painted ratio (0 to 1) when a poll finds it changed.
    Engine::Event<float> PaintedRationUpdated;

    static void Describe(Engine::TypeBuilder<DetailPart>& type);

    /// Stops the spray at this part whatever its pass; on layer 0, so it never takes paint.
    Engine::Collider* SprayBlocker() const { return _sprayBlocker.Get(); }

    int PaintingGroupIndex() const { return paintingGroupIndex; }
    /// The counter added on creation; null before that.
    Engine::PaintChangeCounter* ChangeCounter() const { return _changeCounter.Get(); }
    /// True from preparation until completion.
    bool IsPainting() const { return _painting; }

    void PrepareForPainting();
    void OnCompleted();
    /// The 0.5 s poll of the counter; runs by name from the repeating invocation.
    void UpdateRoutine();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void ReplaceMaterials();
    void AddSprayBlocker();

    Engine::Ref<Engine::Collider> _collider;
    Engine::Ref<Engine::Collider> _sprayBlocker;
    Engine::Ref<Engine::PaintChangeCounter> _changeCounter;
    Engine::Ref<Engine::PaintableSurface> _paintable;
    Engine::Ref<Engine::PaintableTexture> _paintableTexture;
    float _previousRatio = 0.0f;
    bool _painting = false;
};

} // namespace Velmora::Presenter
