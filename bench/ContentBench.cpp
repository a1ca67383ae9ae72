// Loading a generated 5,000-object scene and instantiating a 200-object template.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Assets.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneCatalog.h"
#include "engine/data/Template.h"
#include "engine/services/Log.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Objects in groups of ten: a parent with nine children, each with a component that refers back.
Json GenerateObjects(int count) {
    Json objects = Json::array();
    // A count that is not a multiple of ten cuts the last group short: 199 gives nineteen full
    // groups and one of a parent with eight children.
    for (int group = 0; group * 10 < count; ++group) {
        // Ids start again at g0 on each call, so two results in one file would repeat ids;
        // MakeContent puts one in each file.
        std::string parentId = std::string("g").append(std::to_string(group));
        Json parent{{"id", parentId},
                    {"name", "Group" + std::to_string(group)},
                    {"transform", {{"position", {group, 0, 0}}, {"rotation", {0, group % 360, 0}}}},
                    {"components", Json::array({{{"type", "Engine.Demo.Turntable"},
                                                 {"fields", {{"degreesPerSecond", 10}}}}})}};
        Json children = Json::array();
        for (int i = 1; i < 10 && group * 10 + i < count; ++i) {
            children.push_back(
                {{"id", parentId + "_" + std::to_string(i)},
                 {"name", "Item" + std::to_string(i)},
                 {"transform", {{"position", {0, i, 0}}}},
                 {"components",
                  Json::array({{{"type", "Engine.Demo.Beacon"},
                                {"fields", {{"turntable", {{"ref", parentId}}}, {"blinks", i}}}}})}});
        }
        parent["children"] = std::move(children);
        objects.push_back(std::move(parent));
    }
    return objects;
}

// Writes a small content folder and returns its path. The process id keeps two runs apart, but
// both benchmarks of one run get the same path, so each writes the folder anew and removes it when
// done. Each stream is a temporary that closes at the end of its statement, so the files are
// complete on return.
fs::path MakeContent() {
    fs::path root = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "templates");
    std::ofstream(root / "game.json") << Json{{"bootScene", "Big"}, {"scenes", {"Big"}}}.dump();
    std::ofstream(root / "scenes" / "Big.json")
        << Json{{"type", "scene"}, {"objects", GenerateObjects(5000)}}.dump(1);
    // The root counts too: with 199 generated objects below it, the template holds 200.
    Json root200 = Json{{"id", "root"}, {"name", "Root"}, {"children", GenerateObjects(199)}};
    std::ofstream(root / "templates" / "T200.json")
        << Json{{"type", "template"}, {"objects", {root200}}}.dump(1);
    return root;
}

// The figure is the highest of the process so far, so it also includes generating the content and
// whichever benchmark ran earlier. A line "VmHWM: 20480 kB" gives 20480, reported as 20 MB;
// without the file or the field the result is 0.
long PeakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void LoadScene5000(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    fs::path root = MakeContent();
    Engine::Assets::SetContentRoot(root.string());
    Engine::SceneCatalog catalog;
    catalog.Load();
    for (auto _ : state) {
        // The scene is destroyed at the end of each pass, so the time covers tearing it down as
        // well as building it.
        std::unique_ptr<Engine::Scene> scene = catalog.Build("Big");
        benchmark::DoNotOptimize(scene.get());
    }
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    fs::remove_all(root);
}
BENCHMARK(LoadScene5000)->Unit(benchmark::kMillisecond);

void Instantiate200(benchmark::State& state) {
    Engine::Log::SetEcho(false);
    fs::path root = MakeContent();
    Engine::Assets::SetContentRoot(root.string());
    Engine::Runtime runtime;
    auto* source = Engine::Assets::Load<Engine::Template>("templates/T200.json");
    for (auto _ : state) {
        Engine::SceneObject* copy = Engine::Instantiate(*source);
        // The clock stops here, so destroying the copy and stepping the frame stay out of the
        // figure.
        state.PauseTiming();
        Engine::Object::Destroy(copy);
        runtime.Step(0.016);
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    fs::remove_all(root);
}
BENCHMARK(Instantiate200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
