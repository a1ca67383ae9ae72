// A frame of spraying: a stroke painter over 12 prepared parts, each with its counter.
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/PaintableSurface.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/paint/StrokePainter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/services/Log.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace Engine;

// Times one runtime step while a painting object sweeps over a small wall of paintable parts.
// Setup builds the parts and the can, then runs two steps before the loop, so neither is timed.
// Each iteration moves the can first and then steps the runtime, so the step works from the new
// position.
void PaintingFrameWithTwelveParts(benchmark::State& state) {
    Log::SetEcho(false);
    Runtime runtime;
    for (int i = 0; i < 12; ++i) {
        SceneObject* part = SceneObject::Create("Part" + std::to_string(i));
        part->SetLayer(6);
        // Four columns by three rows: i / 4 divides as integers before the cast, so part 6 lands
        // at (1.0, 0.4). Boxes of 0.45 by 0.35 leave gaps of 0.05 both ways.
        part->GetTransform().SetPosition(
            {static_cast<float>(i % 4) * 0.5f, static_cast<float>(i / 4) * 0.4f, 0});
        part->AddComponent<BoxCollider>()->size = {0.45f, 0.35f, 0.1f};
        part->AddComponent<MeshFilter>()->shape = MeshShapeDesc::RoundedBox({0.45f, 0.35f, 0.1f}, 0.03f, 4);
        auto* texture = part->AddComponent<PaintableTexture>();
        texture->width = texture->height = 256;
        part->AddComponent<PaintableSurface>();
        auto* counter = part->AddComponent<PaintChangeCounter>();
        counter->SetSource(texture);
        counter->SetMask(part->GetComponent<MeshFilter>()->GetMesh());
        counter->downsampleSteps = 6;
    }
    SceneObject* can = SceneObject::Create("Spraycan");
    auto* stroke = can->AddComponent<StrokePainter>();
    stroke->startPoint = {0, 0, 0};
    stroke->endPoint = {0, 0, 3};
    auto* sphere = can->AddComponent<PaintSphere>();
    sphere->radius = 0.05f;
    runtime.Run(2, 1.0 / 60.0); // bakes happen on the first stamps
    int frame = 0;
    for (auto _ : state) {
        // Sweep across the parts as a drag would, so every frame stamps and fills a gap.
        float t = static_cast<float>(frame++ % 240) / 240.0f;
        // Frame 60 gives t = 0.25, so x = 0.35 and y is about 0.44. After 240 frames t wraps to 0
        // and the can jumps back to x = -0.1.
        can->GetTransform().SetPosition({-0.1f + 1.8f * t, 0.4f + 0.3f * std::sin(t * 12.0f), -1.0f});
        runtime.Step(1.0 / 60.0);
    }
}
BENCHMARK(PaintingFrameWithTwelveParts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
