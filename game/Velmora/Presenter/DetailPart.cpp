#include "Velmora/Presenter/DetailPart.h"

#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/Layer.h"
#include "Velmora/Systems/ReachableMasks.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/paint/PaintableSurface.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Log.h"

#include <array>

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<DetailPart, Engine::Component> registration;

constexpr const char* TypeLabel = "Velmora.Presenter.DetailPart";
constexpr float CountInterval = 1.0f;
constexpr int CountDownsampleSteps = 6;
constexpr double PollPeriod = 0.5;
} // namespace

// UpdateRoutine is registered as a method because InvokeRepeating in OnStart refers to it by this
// string; the two names have to stay the same.
void DetailPart::Describe(Engine::TypeBuilder<DetailPart>& type) {
    type.Field("paintingGroupIndex", &DetailPart::paintingGroupIndex)
        .Method("UpdateRoutine", &DetailPart::UpdateRoutine);
}

void DetailPart::OnCreate() {
    Engine::SceneObject& object = GetSceneObject();
    _collider = GetComponent<Engine::Collider>();
    if (!_collider) {
        // A part cannot do without its collider (the spray finds parts through it): stand in for
        // the missing one with a box around the mesh, as the component requirement would have.
        auto* box = object.AddComponent<Engine::BoxCollider>();
        if (auto* filter = GetComponent<Engine::MeshFilter>()) {
            const Engine::MeshBounds& bounds = filter->GetMesh()->Bounds();
            // Empty bounds offer no usable box, so the new collider then keeps its default centre
            // and size.
            if (!bounds.IsEmpty()) {
                box->center = bounds.Center();
                box->size = bounds.Size();
            }
        }
        _collider = box;
        Engine::Log::Warning(std::string(TypeLabel) + ": '" + object.Path() +
                             "' has no collider; a box collider around its mesh was added.");
    }

    _changeCounter = object.AddComponent<Engine::PaintChangeCounter>();
    _paintableTexture = GetComponent<Engine::PaintableTexture>();
    _paintable = GetComponent<Engine::PaintableSurface>();
    if (!_paintable || !_paintableTexture) {
        Engine::Log::Warning(std::string(TypeLabel) + ": '" + object.Path() +
                             "' has no paintable surface or no paintable texture; it cannot be painted.");
    }
    if (_paintable) _paintable->SetEnabled(false);
    if (_paintableTexture) _paintableTexture->SetEnabled(false);
    _changeCounter->interval = CountInterval;
    _changeCounter->downsampleSteps = CountDownsampleSteps;
    _changeCounter->SetEnabled(false);
    AddSprayBlocker();
}

void DetailPart::AddSprayBlocker() {
    // The part's own collider is off outside its pass, which would let the spray pass through it
    // and paint, unseen, whatever lies behind. A box just inside it on layer 0 stops the spray
    // whatever the pass; while the part is prepared its own collider, met first, takes the paint.
    auto* box = dynamic_cast<Engine::BoxCollider*>(_collider.Get());
    Engine::MeshBounds bounds;
    if (box) {
        // Extents are half sizes, and abs covers a negative collider size: a size of -2 gives an
        // extent of 1, where -1 would put the minimum above the maximum.
        bounds = Engine::MeshBounds::FromCenterExtents(box->center, glm::abs(box->size) * 0.5f);
    } else if (auto* filter = GetComponent<Engine::MeshFilter>()) {
        bounds = filter->GetMesh()->Bounds();
    }
    if (bounds.IsEmpty()) return;
    constexpr float Inset = 0.002f;
    Engine::SceneObject* blocker = Engine::SceneObject::Create("SprayBlocker", &GetSceneObject());
    blocker->SetLayer(static_cast<int>(Model::Layer::None));
    auto* shield = blocker->AddComponent<Engine::BoxCollider>();
    shield->center = bounds.Center();
    // The inset comes off both sides: a size of 0.5 becomes 0.496 around the same centre. An axis
    // thinner than 0.004 is clamped to 0 rather than turning negative.
    shield->size = glm::max(bounds.Size() - Engine::Vector3(2.0f * Inset), Engine::Vector3(0.0f));
    _sprayBlocker = shield;
}

void DetailPart::OnStart() {
    if (Engine::PaintChangeCounter* counter = _changeCounter.Get()) {
        counter->SetSource(_paintableTexture.Get());
        if (auto* filter = GetComponent<Engine::MeshFilter>()) counter->SetMask(filter->GetMesh());
        // Authored data: texels no spray can reach (buried in another part, facing the floor)
        // are left out, so a careful player can fill the bar.
        counter->SetExclusion(Systems::ReachableMasks::ExclusionFor(GetSceneObject()));
    }
    if (Engine::Collider* collider = _collider.Get()) collider->SetEnabled(false);
    InvokeRepeating("UpdateRoutine", 0.0, PollPeriod);
}

void DetailPart::PrepareForPainting() {
    if (auto* collider = _collider.Get()) collider->SetEnabled(true);
    if (auto* paintable = _paintable.Get()) paintable->SetEnabled(true);
    if (auto* texture = _paintableTexture.Get()) texture->SetEnabled(true);
    if (auto* counter = _changeCounter.Get()) counter->SetEnabled(true);
    ReplaceMaterials();
    GetSceneObject().SetLayer(static_cast<int>(Model::Layer::Paintable));
    _painting = true;
}

// Both failure paths return before a slot is touched, so the part then keeps the whole set of
// materials it had.
void DetailPart::ReplaceMaterials() {
    auto* renderer = GetComponent<Engine::MeshRenderer>();
    if (!renderer) {
        Engine::Log::Warning(std::string(TypeLabel) + ": '" + GetSceneObject().Path() +
                             "' has no mesh renderer; its materials stay as they are.");
        return;
    }
    auto* config = Model::ConfigDataSO<Model::BuildingUnitConfigData>::Instance();
    Engine::Material* light = config ? config->Data().lightMaterial.Get() : nullptr;
    if (!light) {
        // Without a configuration the asset lookup has logged its error already.
        if (config) {
            Engine::Log::Warning(std::string(TypeLabel) +
                                 ": The chair configuration has no light material; '" +
                                 GetSceneObject().Path() + "' keeps its materials.");
        }
        return;
    }
    // One private copy per slot: no two slots or parts share a material afterwards.
    for (size_t slot = 0; slot < renderer->Materials().size(); ++slot) {
        renderer->SetInstanceMaterial(static_cast<int>(slot), light->Clone());
    }
}

void DetailPart::UpdateRoutine() {
    if (!_painting) return;
    const std::array<Engine::PaintChangeCounter*, 1> counters{_changeCounter.Get()};
    float ratio = Engine::PaintChangeCounter::CombinedRatio(counters);
    // Listeners hear of changes only: once 0.25 has been reported, further polls of 0.25 raise
    // nothing, and 0.4 raises the event again.
    if (ratio != _previousRatio) {
        _previousRatio = ratio;
        PaintedRationUpdated.Raise(ratio);
    }
}

// Does not check _painting, so a part that was never prepared is also disabled and raises
// Completed. The paintable texture and the change counter are not switched off here.
void DetailPart::OnCompleted() {
    if (auto* collider = _collider.Get()) collider->SetEnabled(false);
    if (auto* paintable = _paintable.Get()) paintable->SetEnabled(false);
    GetSceneObject().SetLayer(static_cast<int>(Model::Layer::None));
    SetEnabled(false);
    _painting = false;
    // Raised last so that listeners find the part already out of its pass; Detail drops its
    // subscription from within this call.
    Completed.Raise(this);
}

} // namespace Velmora::Presenter
