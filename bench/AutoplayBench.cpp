// Whole chair levels played headless by the bot: game time per frame, time per level, the
// resident memory over 100 levels in a row, and its slope over 1000 levels as the app plays them.
#include "Autoplay/AutoPlayer.h"
#include "FrameQuantiles.h"

#include "engine/core/Runtime.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneCatalog.h"
#include "engine/paint/MeshBakeCache.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <utility>
#include <vector>

namespace {

long ResidentKilobytes(const char* field) {
    // Hand freed pages back first, so the figure is what the game holds, not what malloc keeps.
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

struct Game {
    Game() {
        Engine::Log::SetEcho(false);
        Engine::Settings::UseMemory();
        Engine::Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
        catalog.Load();
        catalog.Attach(runtime);
        Engine::Random::Seed(7);
        runtime.LoadScene(catalog.BootScene());
        runtime.Step(1.0 / 30.0);
    }
    Engine::Runtime runtime;
    Engine::SceneCatalog catalog;
};

void PlayOneLevel(benchmark::State& state) {
    Game game;
    Autoplay::AutoPlayer player(game.runtime, 1.0 / 30.0);
    // The logic of each frame, from the frame's start to its end, leaving out the frame that loads
    // a level and the level's first frame (where the whole scene starts).
    std::vector<double> frameSeconds;
    std::chrono::steady_clock::time_point frameStart;
    int skip = 0;
    game.runtime.AddFrameHook(Engine::FramePhase::FrameStart,
                              [&] { frameStart = std::chrono::steady_clock::now(); });
    // With VELMORA_BENCH_TRACE set, frames over 1 ms are listed with the time to each phase.
    std::chrono::steady_clock::time_point phaseAt[3];
    const Engine::FramePhase phases[3] = {Engine::FramePhase::Input, Engine::FramePhase::Tweens,
                                          Engine::FramePhase::View};
    for (int p = 0; p < 3; ++p)
        game.runtime.AddFrameHook(phases[p], [&, p] { phaseAt[p] = std::chrono::steady_clock::now(); });
    game.runtime.AddFrameHook(Engine::FramePhase::EndOfFrame, [&] {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        if (skip > 0) {
            --skip;
            return;
        }
        frameSeconds.push_back(seconds);
        if (std::getenv("VELMORA_BENCH_TRACE") && seconds > 1e-3)
            std::fprintf(stderr,
                         "frame %lld of %s: %.2f ms (starts and physics %.2f, input and updates %.2f, "
                         "tweens and late updates %.2f; %zu bakes cached)\n",
                         static_cast<long long>(Engine::Time::FrameCount()),
                         game.runtime.ActiveSceneName().c_str(), seconds * 1e3,
                         std::chrono::duration<double>(phaseAt[0] - frameStart).count() * 1e3,
                         std::chrono::duration<double>(phaseAt[1] - phaseAt[0]).count() * 1e3,
                         std::chrono::duration<double>(phaseAt[2] - phaseAt[1]).count() * 1e3,
                         Engine::MeshBakeCache::Shared().Size());
    });
    Engine::Subscription loads = game.runtime.SceneLoaded.Subscribe([&](const std::string&) { skip = 2; });
    int64_t frames = 0;
    for (auto _ : state) {
        int64_t before = Engine::Time::FrameCount();
        Autoplay::LevelResult result = player.PlayLevel();
        frames += Engine::Time::FrameCount() - before;
        if (!result.finished) state.SkipWithError("the bot got stuck");
    }
    state.counters["frames_per_level"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    // Seconds per frame (shown with an SI prefix: u = microseconds).
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_MB"] = static_cast<double>(ResidentKilobytes("VmHWM:")) / 1024.0;
    ReportFrameQuantiles(state, std::move(frameSeconds), "frame");
    game.runtime.SceneLoaded.Unsubscribe(loads);
}
BENCHMARK(PlayOneLevel)->Unit(benchmark::kMillisecond)->Iterations(12);

void HundredLevelsMemory(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        Autoplay::AutoPlayer player(game.runtime, 1.0 / 30.0);
        long atTen = 0, atFifty = 0;
        double early = 0, late = 0; // mean resident memory over levels 10-19 and 91-100
        for (int level = 1; level <= 100; ++level) {
            player.PlayLevel();
            if (level == 10) atTen = ResidentKilobytes("VmRSS:");
            if (level == 50) atFifty = ResidentKilobytes("VmRSS:");
            if (level >= 10 && level <= 19) early += ResidentKilobytes("VmRSS:") / 10.0;
            if (level >= 91) late += ResidentKilobytes("VmRSS:") / 10.0;
            if (std::getenv("VELMORA_BENCH_TRACE") && level % 10 == 0)
                std::fprintf(stderr, "level %d: %.2f MB, %zu log lines\n", level,
                             ResidentKilobytes("VmRSS:") / 1024.0, Engine::Log::Entries().size());
        }
        state.counters["rss_level50_MB"] = static_cast<double>(atFifty) / 1024.0;
        long atHundred = ResidentKilobytes("VmRSS:");
        state.counters["rss_level10_MB"] = static_cast<double>(atTen) / 1024.0;
        state.counters["rss_level100_MB"] = static_cast<double>(atHundred) / 1024.0;
        state.counters["growth_MB"] = static_cast<double>(atHundred - atTen) / 1024.0;
        // Which level is loaded when a sample is taken changes the figure by a megabyte or two,
        // so the means over ten levels at each end say more than two single samples.
        state.counters["mean_growth_MB"] = (late - early) / 1024.0;
    }
}
BENCHMARK(HundredLevelsMemory)->Unit(benchmark::kSecond)->Iterations(1);

// The app's autoplay: a trace that streams (here to no file, as without --trace) and keeps
// nothing; Arg 1 keeps every entry in memory, as the trace did before, for comparison. The slope
// is the growth per 100 levels from level 10 to level 1000, fitted by least squares to a sample
// every 10 levels: two readings alone swing by a megabyte or more with the allocator's state.
// heap_slope is the same fit to the bytes malloc has handed out and not had back (the game's own
// holdings); resident memory above that is what the allocator keeps.
double SlopePer100(const std::vector<std::pair<double, double>>& samples) {
    double meanX = 0.0, meanY = 0.0;
    for (const auto& [x, y] : samples) {
        meanX += x;
        meanY += y;
    }
    meanX /= static_cast<double>(samples.size());
    meanY /= static_cast<double>(samples.size());
    double covariance = 0.0, variance = 0.0;
    for (const auto& [x, y] : samples) {
        covariance += (x - meanX) * (y - meanY);
        variance += (x - meanX) * (x - meanX);
    }
    return variance > 0.0 ? covariance / variance * 100.0 : 0.0;
}

void ThousandLevelsSlope(benchmark::State& state) {
    const bool keep = state.range(0) != 0;
    for (auto _ : state) {
        Game game;
        Engine::Trace trace(game.runtime);
        trace.SetKeepEntries(keep);
        Autoplay::AutoPlayer player(game.runtime, 1.0 / 30.0);
        long atTen = 0, atHundred = 0;
        std::vector<std::pair<double, double>> resident, heap;
        for (int level = 1; level <= 1000; ++level) {
            player.PlayLevel();
            if (level == 10) atTen = ResidentKilobytes("VmRSS:");
            if (level == 100) atHundred = ResidentKilobytes("VmRSS:");
            if (level >= 10 && level % 10 == 0) {
                resident.emplace_back(level, static_cast<double>(ResidentKilobytes("VmRSS:")) / 1024.0);
                const auto held = mallinfo2(); // blocks in the heap plus blocks mapped on their own
                heap.emplace_back(level, static_cast<double>(held.uordblks + held.hblkhd) / 1048576.0);
            }
        }
        long atThousand = ResidentKilobytes("VmRSS:");
        state.counters["rss_level10_MB"] = static_cast<double>(atTen) / 1024.0;
        state.counters["rss_level100_MB"] = static_cast<double>(atHundred) / 1024.0;
        state.counters["rss_level1000_MB"] = static_cast<double>(atThousand) / 1024.0;
        state.counters["slope_MB_per_100_levels"] = SlopePer100(resident);
        state.counters["heap_slope_MB_per_100_levels"] = SlopePer100(heap);
        state.counters["trace_entries"] = static_cast<double>(trace.Entries().size());
    }
}
BENCHMARK(ThousandLevelsSlope)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
