// Ray and sphere queries over N colliders, walking every collider against the collider tree, in
// the same run. Run: build/release/PhysicsBench
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/services/Log.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace Engine;

// N boxes and spheres scattered through a 40-unit cube; a camera-like object that can move.
struct Scene {
    Runtime runtime;
    Transform* mover = nullptr;
    explicit Scene(int count) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(-20.0f, 20.0f);
        for (int i = 0; i < count; ++i) {
            SceneObject* object = SceneObject::Create(std::string("C").append(std::to_string(i)));
            object->GetTransform().SetPosition({place(random), place(random), place(random)});
            if (i % 2)
                object->AddComponent<BoxCollider>();
            else
                object->AddComponent<SphereCollider>();
        }
        mover = &SceneObject::Create("Mover")->GetTransform();
        runtime.Step(0.016);
    }
};

// range(0): colliders; range(1): 0 walks every collider, 1 uses the tree; range(2): 1 moves a
// transform before each query, as the camera and the can do every frame.
void Raycast(benchmark::State& state) {
    Log::SetEcho(false);
    Scene scene(static_cast<int>(state.range(0)));
    Physics::UseBroadPhase(state.range(1) == 1);
    bool moving = state.range(2) == 1;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> aim(-1.0f, 1.0f);
    int hits = 0;
    for (auto _ : state) {
        if (moving) scene.mover->Translate({0.001f, 0, 0});
        RaycastHit hit;
        Vector3 direction{aim(random), aim(random), 1.0f};
        if (Physics::Raycast({0, 0, -30}, direction, Physics::Infinity, LayerMask::Everything(), hit)) ++hits;
    }
    benchmark::DoNotOptimize(hits);
    state.SetLabel(state.range(1) ? "tree" : "walk");
    Physics::UseBroadPhase(true);
}
BENCHMARK(Raycast)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}, {0}})
    ->ArgsProduct({{1000}, {0, 1}, {1}})
    ->ArgNames({"colliders", "tree", "moving"})
    ->Unit(benchmark::kMicrosecond);

// A level's worth of colliders (the chair levels have about 26 boxes, each part's and its spray
// blocker's) queried once after the caches were flushed, as the game's one ray a frame is after
// the frame was drawn: what counts is how many loads wait on memory, not the arithmetic. The
// flush (writing 48 MB) is not timed. range(0): colliders; range(1): 1 moves a transform that has
// no collider before each query, as the camera and the spray can do every frame.
void RaycastCold(benchmark::State& state) {
    Log::SetEcho(false);
    Scene scene(static_cast<int>(state.range(0)));
    bool moving = state.range(1) == 1;
    std::vector<uint64_t> flush(48u << 20 >> 3);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> aim(-1.0f, 1.0f);
    int hits = 0;
    uint64_t salt = 0;
    for (auto _ : state) {
        ++salt;
        for (size_t i = 0; i < flush.size(); i += 8)
            flush[i] += salt;
        benchmark::ClobberMemory();
        if (moving) scene.mover->Translate({0.001f, 0, 0});
        RaycastHit hit;
        Vector3 direction{aim(random), aim(random), 1.0f};
        auto start = std::chrono::steady_clock::now();
        if (Physics::Raycast({0, 0, -30}, direction, Physics::Infinity, LayerMask::Everything(), hit)) ++hits;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(flush.data());
}
BENCHMARK(RaycastCold)
    ->ArgsProduct({{26}, {0, 1}})
    ->ArgNames({"colliders", "moving"})
    ->Iterations(400) // each flush takes milliseconds
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void OverlapSphere(benchmark::State& state) {
    Log::SetEcho(false);
    Scene scene(static_cast<int>(state.range(0)));
    Physics::UseBroadPhase(state.range(1) == 1);
    std::mt19937 random(13);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f);
    size_t touched = 0;
    for (auto _ : state)
        touched += Physics::OverlapSphere({place(random), place(random), place(random)}, 1.5f).size();
    benchmark::DoNotOptimize(touched);
    state.SetLabel(state.range(1) ? "tree" : "walk");
    Physics::UseBroadPhase(true);
}
BENCHMARK(OverlapSphere)
    ->ArgsProduct({{1000}, {0, 1}})
    ->ArgNames({"colliders", "tree"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
