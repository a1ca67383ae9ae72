// The cost of mesh texture painting: baking, stamping and counting. Run: build/release/PaintBench
// Targets: bake 512 x 512 of ~2,000 triangles <= 20 ms at <= 16 bytes per covered texel; a stamp
// of radius 5% of the object on 1024 x 1024 <= 0.1 ms, >= 50 x faster than testing every texel
// and within 3 x of a memcpy of the bytes it touches (StampIndexed says which); a recount of 1024 x 1024 with
// 6 downsampling steps <= 2 ms.
#include "engine/mesh/MeshShapes.h"
#include "engine/paint/ChangeCounter.h"
#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/paint/SphereBrush.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

namespace {

using namespace Engine;

// 48 x 22 sphere: 2,016 triangles, one island over the whole texture.
Mesh BenchSphere() {
    return MeshShapes::Sphere(0.5f, 48, 22);
}

// A cushion of about 2,000 triangles whose six islands leave much of the texture uncovered.
Mesh BenchCushion() {
    return MeshShapes::RoundedBox({1.0f, 0.35f, 0.8f}, 0.12f, 8, 5);
}

void Bake(benchmark::State& state, Mesh (*make)()) {
    Log::SetEcho(false);
    Mesh mesh = make();
    size_t covered = 0, bytes = 0;
    for (auto _ : state) {
        MeshBake bake(mesh, 512, 512);
        covered = bake.CoveredTexels();
        bytes = bake.ByteSize();
        benchmark::DoNotOptimize(covered);
    }
    state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
    state.counters["covered"] = static_cast<double>(covered);
    state.counters["bytes_per_texel"] = static_cast<double>(bytes) / static_cast<double>(covered);
}
BENCHMARK_CAPTURE(Bake, sphere_512, BenchSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bake, cushion_512, BenchCushion)->Unit(benchmark::kMillisecond);

// Stamps at surface points spread over the object, under a moved, turned, stretched transform.
struct StampSetup {
    Mesh mesh = BenchSphere();
    MeshBake bake{mesh, 1024, 1024};
    PaintTexture texture{1024, 1024};
    Matrix4 objectToWorld = glm::translate(Matrix4(1.0f), Vector3(2, 1, -3)) *
                            glm::rotate(Matrix4(1.0f), 0.7f, Vector3(0.3f, 1, 0.2f)) *
                            glm::scale(Matrix4(1.0f), Vector3(1.2f, 0.9f, 1.1f));
    std::vector<Vector3> centres;
    float radius = 0.05f; // the sphere is about 1 wide

    StampSetup() {
        for (int i = 0; i < 64; ++i) {
            Vector3 direction =
                glm::normalize(Vector3(std::sin(i * 2.4f), std::cos(i * 1.7f), std::sin(i * 0.9f + 1)));
            centres.push_back(Vector3(objectToWorld * Vector4(direction * 0.5f, 1.0f)));
        }
    }
};

// The time of a memcpy of `bytes` from places spread over a 4 MB buffer, as a stamp's are over
// the bake and the texture.
double SpreadMemcpySeconds(size_t bytes) {
    std::vector<uint8_t> from(4 << 20, 1), to(bytes + 64);
    const int copies = 20000;
    size_t offset = 0;
    auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < copies; ++c) {
        offset = (offset + 1234567) % (from.size() - bytes);
        std::memcpy(to.data(), from.data() + offset, bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / copies;
}

// The bound a stamp is measured against: the bytes it must touch, copied by memcpy in the same run.
// A stamp reads the point records of the grid cells it visits (SphereBrush::Reach, 14 bytes each)
// and reads and writes the texture's 64-byte lines that hold the texels it paints; both are counted
// per centre in the setup, outside the timed loop. The bytes it writes alone (4 per painted texel)
// are the older, looser bound, kept as ratio_to_memcpy_written.
void StampIndexed(benchmark::State& state) {
    Log::SetEcho(false);
    StampSetup setup;
    double records = 0, lines = 0, read = 0;
    for (const Vector3& centre : setup.centres) {
        SphereBrush brush{centre, setup.radius, Color::Red(), 0.5f, 0.5f};
        const SphereBrush::Footprint reach = brush.Reach(setup.bake, setup.objectToWorld);
        records += static_cast<double>(reach.records);
        read += static_cast<double>(reach.bytes);
        PaintTexture fresh(1024, 1024);
        brush.Paint(fresh, setup.bake, setup.objectToWorld);
        std::vector<uint32_t> touchedLines;
        // Lines as they fall in the texture the timed stamps paint.
        const uintptr_t base = reinterpret_cast<uintptr_t>(setup.texture.Data());
        for (uint32_t texel = 0; texel < fresh.TexelCount(); ++texel) {
            const uint8_t* p = fresh.Data() + static_cast<size_t>(texel) * 4;
            if (p[0] != 255 || p[1] != 255 || p[2] != 255 || p[3] != 255)
                touchedLines.push_back(static_cast<uint32_t>((base + texel * 4u) / 64 - base / 64));
        }
        touchedLines.erase(std::unique(touchedLines.begin(), touchedLines.end()), touchedLines.end());
        lines += static_cast<double>(touchedLines.size());
    }
    records /= static_cast<double>(setup.centres.size());
    lines /= static_cast<double>(setup.centres.size());
    read /= static_cast<double>(setup.centres.size());

    size_t i = 0, painted = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SphereBrush brush{setup.centres[i++ % setup.centres.size()], setup.radius, Color::Red(), 0.5f, 0.5f};
        painted += brush.Paint(setup.texture, setup.bake, setup.objectToWorld);
    }
    double stampSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
    double texels = static_cast<double>(painted) / static_cast<double>(state.iterations());

    const size_t touched = static_cast<size_t>(read + lines * 64);
    const size_t written = static_cast<size_t>(texels) * 4;
    const double copySeconds = SpreadMemcpySeconds(touched);
    const double writtenSeconds = SpreadMemcpySeconds(written);
    state.counters["texels_per_stamp"] = texels;
    state.counters["records_per_stamp"] = records;
    state.counters["lines_per_stamp"] = lines;
    state.counters["covered"] = static_cast<double>(setup.bake.CoveredTexels());
    state.counters["touched_KB"] = static_cast<double>(touched) / 1024.0;
    state.counters["memcpy_us"] = copySeconds * 1e6;
    state.counters["ratio_to_memcpy"] = stampSeconds / copySeconds;
    state.counters["written_KB"] = static_cast<double>(written) / 1024.0;
    state.counters["ratio_to_memcpy_written"] = stampSeconds / writtenSeconds;
}
BENCHMARK(StampIndexed)->Unit(benchmark::kMicrosecond);

// The same stamp testing every baked texel: what the grid saves.
void StampBruteForce(benchmark::State& state) {
    Log::SetEcho(false);
    StampSetup setup;
    const SurfacePointGrid& points = setup.bake.Points();
    uint8_t* pixels = setup.texture.MutableData();
    glm::mat3 linear(setup.objectToWorld);
    Vector3 translation(setup.objectToWorld[3]);
    size_t i = 0, painted = 0;
    for (auto _ : state) {
        SphereBrush brush{setup.centres[i++ % setup.centres.size()], setup.radius, Color::Red(), 0.5f, 0.5f};
        const float radius2 = brush.radius * brush.radius;
        points.ForEach([&](size_t record, const Vector3& point) {
            Vector3 offset = linear * point + translation - brush.center;
            float distance2 = glm::dot(offset, offset);
            if (distance2 > radius2) return;
            float weight = brush.opacity * brush.Falloff(std::sqrt(distance2));
            uint32_t w = static_cast<uint32_t>(weight * 256.0f + 0.5f);
            if (w == 0) return;
            uint8_t* rgba = pixels + static_cast<size_t>(points.Texel(record)) * 4;
            rgba[1] = static_cast<uint8_t>((rgba[1] * (256 - w) + 128) >> 8);
            ++painted;
        });
    }
    benchmark::DoNotOptimize(pixels);
    state.counters["texels_per_stamp"] =
        static_cast<double>(painted) / static_cast<double>(state.iterations());
}
BENCHMARK(StampBruteForce)->Unit(benchmark::kMicrosecond);

void Recount(benchmark::State& state, Mesh (*make)()) {
    Log::SetEcho(false);
    Mesh mesh = make();
    MeshBake bake(mesh, 1024, 1024);
    ChangeCounter counter(bake.Coverage(), 6);
    PaintTexture texture(1024, 1024);
    SphereBrush brush{{0.2f, 0.1f, 0.3f}, 0.4f, Color::Blue()};
    brush.Paint(texture, bake);
    for (auto _ : state)
        benchmark::DoNotOptimize(counter.Recount(texture));
    state.counters["masked"] = static_cast<double>(bake.Coverage().CoveredCount());
    state.counters["ratio"] = counter.PaintedRatio();
}
BENCHMARK_CAPTURE(Recount, sphere_1024_6steps, BenchSphere)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recount, cushion_1024_6steps, BenchCushion)->Unit(benchmark::kMicrosecond);

void RecountFullResolution(benchmark::State& state) {
    Log::SetEcho(false);
    MeshBake bake(BenchSphere(), 1024, 1024);
    ChangeCounter counter(bake.Coverage(), 0);
    PaintTexture texture(1024, 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(counter.Recount(texture));
}
BENCHMARK(RecountFullResolution)->Unit(benchmark::kMicrosecond);

// A second of spraying (60 stamps of the StampIndexed kind, one a frame along a sweeping stroke),
// then the count the counter makes at its interval: incremental against a full recount of the
// same texture in the same run; and a count with nothing painted since, as a completed part's
// counter makes.
void CountAfterASecondOfSpraying(benchmark::State& state) {
    Log::SetEcho(false);
    StampSetup setup;
    ChangeCounter incremental(setup.bake.Coverage(), 6), full(setup.bake.Coverage(), 6);
    incremental.Update(setup.texture);
    int frame = 0;
    double updateSeconds = 0, fullSeconds = 0, idleSeconds = 0;
    auto since = [](auto start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        for (int s = 0; s < 60; ++s) {
            float t = 0.03f * static_cast<float>(frame++);
            Vector3 direction = glm::normalize(Vector3(std::cos(t), 0.4f * std::sin(7.0f * t), std::sin(t)));
            Vector3 centre = Vector3(setup.objectToWorld * Vector4(direction * 0.5f, 1.0f));
            SphereBrush brush{centre, setup.radius, Color::Red(), 0.5f, 0.5f};
            brush.Paint(setup.texture, setup.bake, setup.objectToWorld);
        }
        auto t0 = std::chrono::steady_clock::now();
        ChangeCount reference = full.Recount(setup.texture);
        fullSeconds += since(t0);
        state.ResumeTiming();
        auto t1 = std::chrono::steady_clock::now();
        ChangeCount fast = incremental.Update(setup.texture);
        updateSeconds += since(t1);
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(incremental.Update(setup.texture));
        idleSeconds += since(t2);
        if (!(fast == reference)) state.SkipWithError("the incremental count differs from a full recount");
    }
    double n = static_cast<double>(state.iterations());
    state.counters["update_us"] = updateSeconds / n * 1e6;
    state.counters["full_us"] = fullSeconds / n * 1e6;
    state.counters["full_over_update"] = fullSeconds / updateSeconds;
    state.counters["unchanged_us"] = idleSeconds / n * 1e6;
    state.counters["full_recounts"] = incremental.FullRecounts();
}
BENCHMARK(CountAfterASecondOfSpraying)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
