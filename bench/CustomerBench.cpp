// A customer's pose: what a frame of it costs seated and carrying (the joints turned and written),
// and what fitting it to a chair costs (the chair's parts read and the seat solved), which happens
// once when the customer sits down or takes a chair.
#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/MiscConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/CustomerMotion.h"
#include "Velmora/Presenter/CustomerPresenter.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Assets.h"
#include "engine/services/Log.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;
using Velmora::Presenter::BuildingUnit;
using Velmora::Presenter::CustomerMotion;
using Velmora::Presenter::CustomerPresenter;

/// The first shipped customer and two copies of a shipped chair.
struct Stage {
    Runtime runtime;
    CustomerPresenter* customer = nullptr;
    CustomerMotion* motion = nullptr;
    BuildingUnit* chairs[2] = {};

    explicit Stage(size_t chair) {
        Log::SetEcho(false);
        Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
        const auto* units = Velmora::Model::ConfigDataSO<Velmora::Model::BuildingUnitConfigData>::Instance();
        const auto* misc = Velmora::Model::ConfigDataSO<Velmora::Model::MiscConfigData>::Instance();
        if (!units || !misc || chair >= units->Data().buildingUnits.size() || misc->Data().customers.empty()) return;
        for (BuildingUnit*& unit : chairs) {
            unit = units->Data().buildingUnits[chair]->Clone();
            unit->CompleteDetails();
        }
        customer = misc->Data().customers[0]->Clone();
        motion = customer->GetComponent<CustomerMotion>();
        runtime.Run(2, 1.0 / 60.0);
    }
    bool Ready() const { return customer && motion && chairs[0] && chairs[1]; }
    void Sit(int chair) { customer->FixToPint(&chairs[chair]->SeatPoint()->GetTransform()); }
};

void SitDownAndFit(benchmark::State& state) {
    Stage stage(static_cast<size_t>(state.range(0)));
    if (!stage.Ready()) return state.SkipWithError("no shipped chair or customer");
    int chair = 0;
    for (auto _ : state) {
        // Another seat each time, so each pose fits afresh.
        stage.Sit(chair ^= 1);
        stage.motion->PoseNow();
    }
}
BENCHMARK(SitDownAndFit)->DenseRange(0, 5);

void FrameSeated(benchmark::State& state) {
    Stage stage(static_cast<size_t>(state.range(0)));
    if (!stage.Ready()) return state.SkipWithError("no shipped chair or customer");
    stage.Sit(0);
    stage.motion->PoseNow();
    for (auto _ : state)
        stage.motion->PoseNow();
}
BENCHMARK(FrameSeated)->Arg(0);

void FrameCarrying(benchmark::State& state) {
    Stage stage(static_cast<size_t>(state.range(0)));
    if (!stage.Ready()) return state.SkipWithError("no shipped chair or customer");
    stage.customer->SetHoldingItem(&stage.chairs[0]->GetTransform());
    stage.motion->PoseNow();
    for (auto _ : state)
        stage.motion->PoseNow();
}
BENCHMARK(FrameCarrying)->Arg(0);

} // namespace

BENCHMARK_MAIN();
