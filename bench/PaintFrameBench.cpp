// A frame of spraying: a stroke painter over 12 prepared parts, each with its counter.
#include "TwelvePaintedParts.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/services/Log.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace Engine;

void PaintingFrameWithTwelveParts(benchmark::State& state) {
    Log::SetEcho(false);
    Runtime runtime;
    SceneObject* can = CreateTwelvePaintedParts(256);
    runtime.Run(2, 1.0 / 60.0); // bakes happen on the first stamps
    int frame = 0;
    for (auto _ : state) {
        // Sweep across the parts as a drag would, so every frame stamps and fills a gap.
        float t = static_cast<float>(frame++ % 240) / 240.0f;
        can->GetTransform().SetPosition({-0.1f + 1.8f * t, 0.4f + 0.3f * std::sin(t * 12.0f), -1.0f});
        runtime.Step(1.0 / 60.0);
    }
}
BENCHMARK(PaintingFrameWithTwelveParts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
