// Navigation mesh build times for a level-sized floor.
#include "engine/nav/NavMeshBuilder.h"

#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

// A 100 x 100 m floor with 50 boxes on a jittered grid, some turned, all taller than the agent's climb.
NavGeometry FloorWithBoxes(int boxCount) {
    NavGeometry geometry;
    geometry.AddFloor({0, 0, 0}, {50, 50});
    for (int i = 0; i < boxCount; ++i) {
        // Ten boxes to a row, so 50 boxes fill five rows. A sixth row would be centred near z =
        // 50, on the edge of the floor.
        int column = i % 10;
        int row = i / 10;
        // The remainders shift each centre by -2 to 2 m without a random source, so every run
        // builds the same floor. Box 13 is in column 3, row 1: x = -45 + 30 + 1 - 2 = -16 and z =
        // -40 + 18 + 4 - 2 = -20.
        float x = -45.0f + 10.0f * static_cast<float>(column) + static_cast<float>((i * 7) % 5) - 2.0f;
        float z = -40.0f + 18.0f * static_cast<float>(row) + static_cast<float>((i * 3) % 5) - 2.0f;
        // Half sizes run from 0.5 to 2 m, so even turned boxes, reaching at most 2.83 m from their
        // centres, do not overlap.
        Vector3 halfExtents(0.5f + static_cast<float>(i % 4) * 0.5f, 0.5f + static_cast<float>(i % 3) * 0.75f,
                            0.5f + static_cast<float>((i + 1) % 4) * 0.5f);
        Quaternion rotation = glm::angleAxis(glm::radians(static_cast<float>((i * 37) % 90)), Vectors::Up);
        // Raising the centre by half the height rests the box on the floor at y = 0.
        geometry.AddBox({x, halfExtents.y, z}, halfExtents, rotation);
    }
    return geometry;
}

void BM_NavBuildFloorWithBoxes(benchmark::State& state) {
    NavGeometry geometry = FloorWithBoxes(static_cast<int>(state.range(0)));
    NavBuildSettings settings;
    int polygons = 0;
    for (auto _ : state) {
        std::string error;
        std::shared_ptr<const NavMeshData> data = NavMeshBuilder::Build(geometry, settings, error);
        if (!data) {
            state.SkipWithError(error.c_str());
            // The loop has to be left by hand after an error is reported, and data is null here.
            break;
        }
        polygons = data->PolygonCount();
        benchmark::DoNotOptimize(data);
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavBuildFloorWithBoxes)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_NavFindPathAcrossFloor(benchmark::State& state) {
    NavGeometry geometry = FloorWithBoxes(50);
    std::string error;
    // Built once outside the loop, so only the path queries are timed.
    std::shared_ptr<const NavMeshData> data = NavMeshBuilder::Build(geometry, NavBuildSettings{}, error);
    if (!data) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t corners = 0;
    for (auto _ : state) {
        // Runs corner to corner, about 136 m, with both ends 2 m inside the floor's edges.
        std::vector<Vector3> path = data->FindPath({-48, 0, -48}, {48, 0, 48});
        corners = path.size();
        benchmark::DoNotOptimize(path);
    }
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_NavFindPathAcrossFloor)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
