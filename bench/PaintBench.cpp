// The cost of mesh texture painting: baking, stamping and counting. Run: build/release/PaintBench
// Targets: bake 512 x 512 of ~2,000 triangles <= 20 ms at <= 16 bytes per covered texel; a stamp
// of radius 5% of the object on 1024 x 1024 <= 0.1 ms, >= 50 x faster than testing every texel
// and within 3 x of a memcpy of the bytes it touches (StampIndexed says which); a recount of 1024 x 1024 with
// 6 downsampling steps <= 2 ms.
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/mesh/MeshShapes.h"
#include "engine/paint/ChangeCounter.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/PaintableSurface.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/paint/StrokePainter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/paint/MeshBake.h"
#include "engine/paint/PaintTexture.h"
#include "engine/paint/SphereBrush.h"
#include "engine/services/Log.h"
#include "TwelvePaintedParts.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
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

// Stamps of one brush at centres over a baked object.
struct StampCase {
    MeshBake bake;
    PaintTexture texture;
    Matrix4 objectToWorld;
    std::vector<Vector3> centres;
    std::vector<Vector3> sprays; // empty: no spray direction
    float radius, opacity, hardness;

    SphereBrush BrushAt(size_t i) const {
        SphereBrush brush{centres[i % centres.size()], radius, Color::Red(), opacity, hardness};
        if (!sprays.empty()) brush.sprayDirection = sprays[i % sprays.size()];
        return brush;
    }
};

StampCase SphereStamps() {
    StampSetup setup;
    return {MeshBake(setup.mesh, 1024, 1024),
            PaintTexture(1024, 1024),
            setup.objectToWorld,
            setup.centres,
            {},
            setup.radius,
            0.5f,
            0.5f};
}

// As the game paints: a chair part on 128 x 128 texels, the spray can's brush (radius 0.09,
// hardness 0.8, full opacity) sprayed at the part from outside, at points along it.
StampCase GameStamps(const Mesh& part, const Vector3& size) {
    const Matrix4 objectToWorld = glm::translate(Matrix4(1.0f), Vector3(0.3f, 0.45f, -0.2f)) *
                                  glm::rotate(Matrix4(1.0f), 0.4f, Vector3(0, 1, 0));
    StampCase c{MeshBake(part, 128, 128), PaintTexture(128, 128), objectToWorld, {}, {}, 0.09f, 1.0f, 0.8f};
    for (int i = 0; i < 64; ++i) {
        // From a point on a ring round the part, towards its axis, stopping at its surface.
        const float angle = static_cast<float>(i) * 2.4f, along = std::sin(static_cast<float>(i) * 0.7f);
        const Vector3 out(std::cos(angle), 0.0f, std::sin(angle));
        const Vector3 local(out.x * 0.5f * size.x, along * 0.45f * size.y, out.z * 0.5f * size.z);
        c.centres.push_back(Vector3(objectToWorld * Vector4(local, 1.0f)));
        c.sprays.push_back(glm::normalize(glm::mat3(objectToWorld) * -out));
    }
    return c;
}

// The bound a stamp is measured against: the bytes it must touch, copied by memcpy in the same run.
// A stamp reads what SphereBrush::Reach counts (the cell table over its query box, the balls of the
// blocks filed there, the headers and points of the blocks it paints, their normals when it has a
// spray direction) and reads and
// writes the texture's 64-byte lines that hold the texels it paints (it touches no others); both
// are counted per centre outside the timed loop. The bytes it writes alone (4 per painted texel)
// are the older, looser bound, kept as ratio_to_memcpy_written.
void Stamps(benchmark::State& state, StampCase (*make)(), SphereBrush::Kernel kernel) {
    Log::SetEcho(false);
    // The widest line runs whatever this processor has; the narrower ones only what they name.
    SphereBrush::UseKernel(kernel);
    const SphereBrush::Kernel active = SphereBrush::ActiveKernel();
    if (active != kernel && kernel != SphereBrush::Kernel::Avx512) {
        state.SkipWithError("this processor has not got this kernel");
        return;
    }
    state.SetLabel(active == SphereBrush::Kernel::Avx512 ? "avx512"
                   : active == SphereBrush::Kernel::Avx2 ? "avx2"
                                                         : "portable");
    StampCase setup = make();
    const int width = setup.texture.Width(), height = setup.texture.Height();
    double records = 0, lines = 0, read = 0, cells = 0, blocks = 0, tested = 0;
    for (size_t c = 0; c < setup.centres.size(); ++c) {
        const SphereBrush brush = setup.BrushAt(c);
        const SphereBrush::Footprint reach = brush.Reach(setup.bake, setup.objectToWorld);
        records += static_cast<double>(reach.records);
        cells += static_cast<double>(reach.cells);
        blocks += static_cast<double>(reach.blocks);
        tested += static_cast<double>(reach.tested);
        read += static_cast<double>(reach.bytes);
        PaintTexture fresh(width, height);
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
    const double centres = static_cast<double>(setup.centres.size());
    records /= centres;
    lines /= centres;
    read /= centres;
    cells /= centres;
    blocks /= centres;
    tested /= centres;

    size_t i = 0, painted = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const SphereBrush brush = setup.BrushAt(i++);
        painted += brush.Paint(setup.texture, setup.bake, setup.objectToWorld);
    }
    double stampSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
    double texels = static_cast<double>(painted) / static_cast<double>(state.iterations());
    SphereBrush::UseKernel(SphereBrush::Kernel::Avx512);

    const size_t touched = static_cast<size_t>(read + lines * 64);
    const size_t written = static_cast<size_t>(texels) * 4;
    const double copySeconds = SpreadMemcpySeconds(touched);
    const double writtenSeconds = SpreadMemcpySeconds(written);
    state.counters["texels_per_stamp"] = texels;
    state.counters["records_per_stamp"] = records;
    state.counters["cells_per_stamp"] = cells;
    state.counters["blocks_per_stamp"] = blocks;
    state.counters["balls_per_stamp"] = tested;
    state.counters["lines_per_stamp"] = lines;
    state.counters["covered"] = static_cast<double>(setup.bake.CoveredTexels());
    state.counters["touched_KB"] = static_cast<double>(touched) / 1024.0;
    state.counters["memcpy_us"] = copySeconds * 1e6;
    state.counters["ratio_to_memcpy"] = stampSeconds / copySeconds;
    state.counters["written_KB"] = static_cast<double>(written) / 1024.0;
    state.counters["ratio_to_memcpy_written"] = stampSeconds / writtenSeconds;
}

void StampIndexed(benchmark::State& state) {
    Stamps(state, SphereStamps, SphereBrush::Kernel::Avx512);
}
BENCHMARK(StampIndexed)->Unit(benchmark::kMicrosecond);
// One centre stamped again and again: the same work with the bake's and the texture's lines near
// (in the first two cache levels), so that the time left over from StampIndexed is the wait for
// memory.
StampCase NearStamps() {
    StampCase c = SphereStamps();
    c.centres.resize(1);
    return c;
}
void StampIndexedNear(benchmark::State& state) {
    Stamps(state, NearStamps, SphereBrush::Kernel::Avx512);
}
BENCHMARK(StampIndexedNear)->Unit(benchmark::kMicrosecond);
void StampIndexedAvx2(benchmark::State& state) {
    Stamps(state, SphereStamps, SphereBrush::Kernel::Avx2);
}
BENCHMARK(StampIndexedAvx2)->Unit(benchmark::kMicrosecond);
void StampIndexedPortable(benchmark::State& state) {
    Stamps(state, SphereStamps, SphereBrush::Kernel::Portable);
}
BENCHMARK(StampIndexedPortable)->Unit(benchmark::kMicrosecond);

StampCase LegStamps() {
    return GameStamps(MeshShapes::Cylinder(0.035f, 0.4f, 16), {0.07f, 0.4f, 0.07f});
}
StampCase SlatStamps() {
    return GameStamps(MeshShapes::Box({0.14f, 0.58f, 0.05f}), {0.14f, 0.58f, 0.05f});
}
BENCHMARK_CAPTURE(Stamps, game_leg_128, LegStamps, SphereBrush::Kernel::Avx512)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Stamps, game_leg_128_avx2, LegStamps, SphereBrush::Kernel::Avx2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Stamps, game_leg_128_portable, LegStamps, SphereBrush::Kernel::Portable)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Stamps, game_slat_128, SlatStamps, SphereBrush::Kernel::Avx512)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Stamps, game_slat_128_avx2, SlatStamps, SphereBrush::Kernel::Avx2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Stamps, game_slat_128_portable, SlatStamps, SphereBrush::Kernel::Portable)
    ->Unit(benchmark::kMicrosecond);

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

// Making a change counter from a part's mask, as the game's counters are made (six steps), on the
// texture sizes of chair parts; /1 also counts the texture once, as a counter's first count does.
void BuildCounter(benchmark::State& state) {
    Log::SetEcho(false);
    const int size = static_cast<int>(state.range(0));
    MeshBake bake(MeshShapes::RoundedBox({0.14f, 0.58f, 0.05f}, 0.01f, 3), size, size);
    PaintTexture texture(size, size);
    for (auto _ : state) {
        ChangeCounter counter(bake.Coverage(), 6);
        if (state.range(1)) benchmark::DoNotOptimize(counter.Update(texture));
        benchmark::DoNotOptimize(counter.CountedTexels());
    }
    state.counters["masked"] = static_cast<double>(bake.Coverage().CoveredCount());
}
BENCHMARK(BuildCounter)->ArgsProduct({{128, 256}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Fixed work for scripts/perf-count.sh, which counts the instructions and cache misses of the
// functions named Counted* under callgrind (so that set-up and the harness stay out of the count).
// Each runs once; the time is of no interest.

// 256 stamps of the spray can's brush on a chair leg, with the widest kernel up to AVX2 (callgrind
// runs no AVX-512), four times round its 64 centres.
[[gnu::noinline]] size_t CountedStamps(StampCase& setup) {
    size_t painted = 0;
    for (size_t i = 0; i < 256; ++i)
        painted += setup.BrushAt(i).Paint(setup.texture, setup.bake, setup.objectToWorld);
    return painted;
}

void PerfCountStamps(benchmark::State& state) {
    Log::SetEcho(false);
    SphereBrush::UseKernel(SphereBrush::Kernel::Avx2);
    StampCase setup = LegStamps();
    for (auto _ : state)
        benchmark::DoNotOptimize(CountedStamps(setup));
    state.SetLabel(SphereBrush::ActiveKernel() == SphereBrush::Kernel::Avx2 ? "avx2" : "portable");
    SphereBrush::UseKernel(SphereBrush::Kernel::Avx512);
}
BENCHMARK(PerfCountStamps)->Iterations(1);

// 30 frames of spraying across twelve parts with change counters, as the painting stage does,
// after two frames that bake them.
[[gnu::noinline]] void CountedPaintingFrames(Runtime& runtime, SceneObject& can) {
    for (int frame = 0; frame < 30; ++frame) {
        const float t = static_cast<float>(frame) / 30.0f;
        can.GetTransform().SetPosition({-0.1f + 1.8f * t, 0.4f + 0.3f * std::sin(t * 12.0f), -1.0f});
        runtime.Step(1.0 / 60.0);
    }
}

void PerfCountPaintingFrames(benchmark::State& state) {
    Log::SetEcho(false);
    SphereBrush::UseKernel(SphereBrush::Kernel::Avx2);
    for (auto _ : state) {
        Runtime runtime;
        SceneObject* can = CreateTwelvePaintedParts(128);
        runtime.Run(2, 1.0 / 60.0); // bakes happen on the first stamps
        CountedPaintingFrames(runtime, *can);
    }
    SphereBrush::UseKernel(SphereBrush::Kernel::Avx512);
}
BENCHMARK(PerfCountPaintingFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
