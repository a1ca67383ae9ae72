/*
 * Sets up a chair and a spray can for painting in one go at start, and afterwards only reacts. The
 * chair is placed, stripped of the named details, grouped and prepared before the can gets its
 * target and colour. From then on the chair's ratios are stored and logged, and NextPass moves the
 * chair on. Without a chair or a can there is only a warning.
 */
#include "Velmora/Presenter/PaintingTestSetup.h"

#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/Spraycan.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

#include <cstdio>

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<PaintingTestSetup, Engine::Component> registration;
}

void PaintingTestSetup::Describe(Engine::TypeBuilder<PaintingTestSetup>& type) {
    // After every order-0 start, as the level's root: the parts have bound their counters and
    // disabled their colliders before pass 0 enables them.
    type.ExecutionOrder(1)
        .Field("unit", &PaintingTestSetup::unit)
        .Field("spraycan", &PaintingTestSetup::spraycan)
        .Field("workingPoint", &PaintingTestSetup::workingPoint)
        .Field("sprayColor", &PaintingTestSetup::sprayColor)
        .Field("hideDetails", &PaintingTestSetup::hideDetails)
        .Method("NextPass", &PaintingTestSetup::NextPass);
}

void PaintingTestSetup::OnStart() {
    BuildingUnit* chair = unit.Get();
    Spraycan* can = spraycan.Get();
    if (!chair || !can) {
        Engine::Log::Warning("Velmora.Presenter.PaintingTestSetup: There is no chair or no spray can.");
        return;
    }
    if (Engine::Transform* point = workingPoint.Get()) chair->FixToPoint(*point);
    // Subscribed before the preparation below, so a ratio raised during it would be logged as
    // well.
    chair->DetailPartPaintedRatioUpdated.Subscribe(this, &PaintingTestSetup::OnRatio);
    for (const std::string& name : hideDetails) {
        for (const Engine::Ref<Detail>& detail : chair->AllDetails()) {
            // There is no break after a match: every detail of that name is switched off, and a
            // name that fits none is passed over silently.
            if (detail && detail->Name() == name) detail->GetSceneObject().SetActive(false);
        }
    }
    chair->GroupActiveDetails();
    chair->PrepareNextDetailForWork();
    can->Init(chair->GetTransform());
    can->SetColor(sprayColor);
    // The can listens to its own event here; in the level Root makes this link and turns the
    // camera along with it.
    can->PositionXThresholdReached.Subscribe(can, &Spraycan::RotateAroundTarget);
}

void PaintingTestSetup::NextPass() {
    if (BuildingUnit* chair = unit.Get()) chair->PrepareNextPartForWork();
}

void PaintingTestSetup::OnRatio(float ratio) {
    _lastRatio = ratio;
    char text[64];
    std::snprintf(text, sizeof text, "PaintingTestSetup: ratio %.3f", ratio);
    Engine::Log::Info(text);
}

} // namespace Velmora::Presenter
