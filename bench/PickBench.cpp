// What a press costs in the shop of the shipped chair level: finding the screen element under the
// pointer (pointer targets against the walk over every canvas) and, for a press on no element,
// the world pick (collider tree against the walk over every collider), measured in the same run.
// Run: build/release/PickBench
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneCatalog.h"
#include "engine/physics/Physics.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Engine;

// The chair level opened up to its shop, once for the whole run.
struct Shop {
    Shop() {
        Log::SetEcho(false);
        Settings::UseMemory();
        Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
        catalog.Load();
        catalog.Attach(runtime);
        Random::Seed(1);
        runtime.LoadScene("ChairLevel1");
        runtime.Step(1.0 / 60.0);
        Trace trace(runtime);
        ScenarioRunner runner(runtime, trace, 1.0 / 60.0);
        if (!runner.Load("frames 2\ntap Canvas/Menu/StartButton\nframes 30\n"
                         "tap GUI/Screens/OrderScreen/ConfirmButton\nframes 60\n") ||
            !runner.Run()) {
            std::fprintf(stderr, "PickBench: the level did not reach its shop\n");
            std::exit(1);
        }
        for (const char* path : {"GUI/Screens/ShopScreen/BuyButton", "GUI/Screens/ShopScreen/Tabs"}) {
            SceneObject* object = runtime.ActiveScene().Find(path);
            auto* rect = object ? dynamic_cast<RectTransform*>(&object->GetTransform()) : nullptr;
            if (rect) points.push_back(rect->ScreenRect().Center());
        }
        points.push_back({540.0f, 1100.0f}); // over the chair
    }
    Runtime runtime;
    SceneCatalog catalog;
    std::vector<Vector2> points;
};

Shop& TheShop() {
    static auto* shop = new Shop(); // kept to the end of the run: the runtime must outlive the benchmarks
    return *shop;
}

// range(0): 0 walks every canvas, 1 uses the pointer targets.
void PressInTheShop(benchmark::State& state) {
    Shop& shop = TheShop();
    EventSystem& events = *EventSystem::Current();
    bool targets = state.range(0) == 1;
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        Vector2 point = shop.points[next++ % shop.points.size()];
        hits += (targets ? events.RaycastUI(point) : events.RaycastUIByWalk(point)) != nullptr;
    }
    benchmark::DoNotOptimize(hits);
    state.SetLabel(targets ? "pointer targets" : "walk");
}
BENCHMARK(PressInTheShop)->Arg(0)->Arg(1)->ArgName("targets")->Unit(benchmark::kMicrosecond);

// A press right after the hierarchy changed: the lists are built again first.
void PressAfterAChange(benchmark::State& state) {
    Shop& shop = TheShop();
    EventSystem& events = *EventSystem::Current();
    SceneObject* hint = shop.runtime.ActiveScene().Find("GUI/Screens/ShopScreen/VfxMoney");
    size_t hits = 0;
    for (auto _ : state) {
        if (hint) hint->SetActive(!hint->ActiveSelf());
        hits += events.RaycastUI(shop.points[0]) != nullptr;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(PressAfterAChange)->Unit(benchmark::kMicrosecond);

// The world pick of a press over the chair. range(0): 0 walks every collider, 1 uses the tree.
void WorldPickInTheShop(benchmark::State& state) {
    Shop& shop = TheShop();
    Physics::UseBroadPhase(state.range(0) == 1);
    size_t hits = 0;
    for (auto _ : state)
        hits += Physics::PickFromScreen(shop.points.back()) != nullptr;
    benchmark::DoNotOptimize(hits);
    state.SetLabel(state.range(0) ? "tree" : "walk");
    Physics::UseBroadPhase(true);
}
BENCHMARK(WorldPickInTheShop)->Arg(0)->Arg(1)->ArgName("tree")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
