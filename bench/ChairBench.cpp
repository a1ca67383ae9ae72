// The chair while it is painted: a frame of spraying over a shipped chair with pass 0 prepared,
// and the 0.5 s poll of every part of that chair.
#include "Template/EventData.h"
#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/DetailPart.h"
#include "Velmora/Presenter/Spraycan.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Assets.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/StrokePainter.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

using namespace Engine;
using Velmora::Presenter::BuildingUnit;
using Velmora::Presenter::DetailPart;
using Velmora::Presenter::Spraycan;

/// The shipped Chair1 at the origin with pass 0 prepared, and the can on its rig in front of it,
/// laid out as the painting test scene has them.
struct PaintingStage {
    Runtime runtime;
    BuildingUnit* unit = nullptr;
    Spraycan* can = nullptr;

    PaintingStage() {
        Log::SetEcho(false);
        Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
        auto* config = Velmora::Model::ConfigDataSO<Velmora::Model::BuildingUnitConfigData>::Instance();
        if (!config || config->Data().buildingUnits.empty() || !config->Data().buildingUnits[0]) return;
        unit = config->Data().buildingUnits[0]->Clone();

        SceneObject* rig = SceneObject::Create("SprayRig");
        rig->GetTransform().SetPosition({0, 1.25f, -1.7f});
        rig->GetTransform().SetEulerAngles({22, 0, 0});
        auto object = std::make_unique<SceneObject>("Spraycan");
        can = object->AddComponent<Spraycan>();
        can->positionThresholdX = {-0.65f, 0.65f};
        can->positionThresholdY = {-0.55f, 0.45f};
        auto* stroke = object->AddComponent<StrokePainter>();
        stroke->endPoint = {0, 0, 3.5f};
        stroke->layers = LayerMask::FromLayers({6});
        object->AddComponent<PaintSphere>()->radius = 0.12f;
        auto* vfx = object->AddComponent<ParticleSystem>();
        vfx->playOnAwake = false;
        vfx->emissionRate = 60;
        vfx->lifetime = 0.35f;
        vfx->maxParticles = 200;
        rig->AdoptChild(std::move(object));

        SceneObject* canvas = RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* area = RectTransform::CreateObject("DragArea", canvas);
        auto& rect = static_cast<RectTransform&>(area->GetTransform());
        rect.SetAnchors({0, 0}, {1, 1});
        rect.sizeDelta = {0, 0};
        area->AddComponent<Image>();
        area->AddComponent<EventData>();

        runtime.Run(2, 1.0 / 60.0);
        unit->GroupActiveDetails();
        unit->PrepareNextDetailForWork();
        can->Init(unit->GetTransform());
    }
};

void SprayingFrameOverAPreparedChair(benchmark::State& state) {
    PaintingStage stage;
    if (!stage.unit) {
        state.SkipWithError("the shipped chair did not load");
        return;
    }
    EventSystem& events = *EventSystem::Current();
    Vector2 pointer{540, 960};
    events.PointerDown(0, pointer);
    stage.runtime.Run(30, 1.0 / 60.0); // first stamps bake the meshes
    int frame = 0;
    for (auto _ : state) {
        // Sweep left and right over the seat and backrest as a finger would, a little up and down.
        float phase = static_cast<float>(frame++ % 120) / 120.0f * 6.2831853f;
        pointer += Vector2(18.0f * std::cos(phase), 6.0f * std::sin(2.0f * phase));
        events.PointerMove(0, pointer);
        stage.runtime.Step(1.0 / 60.0);
    }
    // Shows that the frames did spray: the mean painted ratio of pass 0 at the end.
    double painted = 0.0;
    for (const auto& counter : stage.unit->ChangeCounters())
        painted += counter->PaintedRatio();
    state.counters["parts"] = static_cast<double>(stage.unit->PreparedParts().size());
    state.counters["painted"] = painted / static_cast<double>(stage.unit->ChangeCounters().size());
}
BENCHMARK(SprayingFrameOverAPreparedChair)->Unit(benchmark::kMicrosecond);

void PollOfEveryPart(benchmark::State& state) {
    PaintingStage stage;
    if (!stage.unit) {
        state.SkipWithError("the shipped chair did not load");
        return;
    }
    // Every part reads its counter, as if all of them were in the current pass (the worst case).
    std::vector<DetailPart*> parts = stage.unit->GetComponentsInChildren<DetailPart>();
    for (DetailPart* part : parts)
        part->PrepareForPainting();
    for (auto _ : state) {
        for (DetailPart* part : parts)
            part->UpdateRoutine();
        benchmark::ClobberMemory();
    }
    state.counters["parts"] = static_cast<double>(parts.size());
}
BENCHMARK(PollOfEveryPart)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
