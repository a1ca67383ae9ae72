// The game's executable. Headless it runs frames of the boot scene from content/game.json, a
// scenario script, or the bot; --window plays in a desktop window; --validate-content checks every
// content file and exits.
#include "Autoplay/AutoPlayer.h"

#include "engine/core/Runtime.h"
#include "engine/data/Assets.h"
#include "engine/data/ContentValidator.h"
#include "engine/data/SceneCatalog.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

struct Options {
    int frames = 300;
    double dt = 1.0 / 60.0;
    bool hasSeed = false;
    uint64_t seed = 0;
    std::string settingsPath;
    std::string contentPath;
    std::string scene;
    std::string script;
    std::string trace;
    std::string screenshots;
    bool validateContent = false;
    bool window = false;
    int autoplay = 0;
    double sceneScale = 1.0;
};

const char* Usage =
    "usage: velmora [--frames N] [--dt SECONDS] [--seed N] [--settings PATH] [--content DIR]\n"
    "               [--scene NAME] [--script FILE] [--trace FILE] [--window] [--validate-content]\n"
    "               [--autoplay LEVELS [--screenshots DIR]] [--scene-scale S]\n"
    "  --window     play in a desktop window (mouse or touch) instead of running headless\n"
    "  --autoplay   a bot plays this many levels headless and prints one line per level\n"
    "  --screenshots  with --autoplay, a picture of every stage of the first level into DIR\n"
    "  --scene-scale  draw the 3D layer at S (0.25 to 1) of the screen's resolution (the screens stay "
    "sharp)\n";

bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "velmora: %s needs a value\n", argv[i]);
                return nullptr;
            }
            return argv[++i];
        };
        double number = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (arg == "--validate-content") {
            options.validateContent = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--frames" || arg == "--dt" || arg == "--seed" || arg == "--autoplay") {
            const char* value = next();
            if (!value) return false;
            if (!ParseNumber(value, number) || number < 0) {
                std::fprintf(stderr, "velmora: %s takes a number at least 0, not \"%s\"\n", argv[i - 1],
                             value);
                return false;
            }
            if (arg == "--frames") options.frames = static_cast<int>(number);
            if (arg == "--autoplay") options.autoplay = static_cast<int>(number);
            if (arg == "--dt") options.dt = number;
            if (arg == "--seed") {
                options.hasSeed = true;
                options.seed = static_cast<uint64_t>(number);
            }
        } else if (arg == "--scene-scale") {
            const char* value = next();
            if (!value) return false;
            if (!ParseNumber(value, number) || !(number >= 0.25 && number <= 1.0)) {
                std::fprintf(stderr, "velmora: --scene-scale takes a number from 0.25 to 1, not \"%s\"\n",
                             value);
                return false;
            }
            options.sceneScale = number;
        } else if (arg == "--settings" || arg == "--content" || arg == "--scene" || arg == "--script" ||
                   arg == "--trace" || arg == "--screenshots") {
            const char* value = next();
            if (!value) return false;
            std::string* target = arg == "--settings"  ? &options.settingsPath
                                  : arg == "--content" ? &options.contentPath
                                  : arg == "--scene"   ? &options.scene
                                  : arg == "--script"  ? &options.script
                                  : arg == "--trace"   ? &options.trace
                                                       : &options.screenshots;
            *target = value;
        } else {
            std::fprintf(stderr, "velmora: unknown option %s\n%s", argv[i], Usage);
            return false;
        }
    }
    if (options.dt <= 0.0) {
        std::fputs("velmora: --dt must be above 0\n", stderr);
        return false;
    }
    return true;
}

/// Draws the current frame offscreen at half the reference size and writes it as a PNG; the
/// drawing context starts on first use, so runs without pictures never make one.
bool WriteScreenshot(Engine::HeadlessPlatform& screen, const std::string& path) {
    if (!screen.IsDrawing() && !screen.Start(540, 960)) return false;
    screen.RenderFrame();
    return screen.WriteScreenshot(path);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    if (!options.contentPath.empty()) Engine::Assets::SetContentRoot(options.contentPath);

    if (options.validateContent) {
        std::vector<std::string> problems = Engine::ContentValidator::ValidateAll();
        for (const std::string& problem : problems)
            std::printf("%s\n", problem.c_str());
        std::printf("%zu problem(s) in %s\n", problems.size(), Engine::Assets::ContentRoot().c_str());
        return problems.empty() ? 0 : 1;
    }

    if (options.hasSeed) Engine::Random::Seed(options.seed);
    Engine::Settings::Open(options.settingsPath.empty() ? Engine::SettingsStore::DefaultPath("velmora")
                                                        : options.settingsPath);
    Engine::SceneCatalog catalog;
    if (!catalog.Load()) return 1;

    Engine::Runtime runtime;
    catalog.Attach(runtime);
    Engine::Trace trace(runtime);
    trace.SetKeepEntries(false); // nothing here reads it back: it only streams to --trace
    if (!options.trace.empty() && !trace.Open(options.trace)) return 1;
    runtime.LoadScene(options.scene.empty() ? catalog.BootScene() : options.scene);

    if (options.window) {
        Engine::DesktopPlatform platform;
        if (!platform.Start()) {
            std::fputs("velmora: no window could be opened; run without --window to play headless\n", stderr);
            return 1;
        }
        platform.GetRenderer().Settings().sceneScale = static_cast<float>(options.sceneScale);
        // A traced session records the pointer too, with what each press and release was over, so
        // a game played from outside can be checked against what it hit.
        if (!options.trace.empty()) {
            platform.SetPointerListener([&trace](const Engine::PointerReport& report) {
                nlohmann::json entry{{"action", Engine::PointerReport::ActionName(report.action)},
                                     {"pointer", report.pointer},
                                     {"x", report.point.x},
                                     {"y", report.point.y}};
                if (report.action != Engine::PointerReport::Action::Move) entry["over"] = report.over;
                trace.Write("pointer", std::move(entry));
            });
        }
        platform.Run(runtime);
        return 0;
    }

    if (options.autoplay > 0) {
        Autoplay::AutoPlayer player(runtime, options.dt);
        Engine::HeadlessPlatform screen;
        screen.GetRenderer().Settings().sceneScale = static_cast<float>(options.sceneScale);
        if (!options.screenshots.empty()) {
            std::error_code error;
            std::filesystem::create_directories(options.screenshots, error);
            if (error) {
                std::fprintf(stderr, "velmora: cannot make the screenshot folder %s: %s\n",
                             options.screenshots.c_str(), error.message().c_str());
                return 1;
            }
            player.SetMomentHandler([&screen, &options](const std::string& moment) {
                std::string path = (std::filesystem::path(options.screenshots) / (moment + ".png")).string();
                // A screen that cannot start has said why already.
                if (!WriteScreenshot(screen, path) && screen.IsDrawing())
                    Engine::Log::Error("velmora: could not write " + path);
            });
        }
        int stuck = 0;
        for (int level = 1; level <= options.autoplay && stuck == 0; ++level) {
            Autoplay::LevelResult result = player.PlayLevel();
            if (level == 1 && !options.screenshots.empty()) {
                player.SetMomentHandler({});
                std::printf("screenshots of every stage of level 1 in %s\n", options.screenshots.c_str());
            }
            std::printf("%s\n", result.Line(level).c_str());
            std::fflush(stdout);
            stuck += result.finished ? 0 : 1;
        }
        return stuck == 0 && Engine::Log::Count(Engine::LogLevel::Error) == 0 ? 0 : 1;
    }

    if (!options.script.empty()) {
        Engine::ScenarioRunner runner(runtime, trace, options.dt);
        Engine::HeadlessPlatform screen;
        screen.GetRenderer().Settings().sceneScale = static_cast<float>(options.sceneScale);
        runner.SetScreenshotHandler(
            [&screen](const std::string& path) { return WriteScreenshot(screen, path); });
        runtime.Step(options.dt); // the first scene loads at the end of this frame
        bool ok = runner.LoadFile(options.script) && runner.Run();
        for (const std::string& error : runner.Errors())
            std::fprintf(stderr, "%s\n", error.c_str());
        return ok ? 0 : 1;
    }
    runtime.Run(options.frames, options.dt);

    Engine::Log::Info("velmora: " + std::to_string(options.frames) + " frames of \"" +
                      runtime.ActiveSceneName() + "\", " + std::to_string(Engine::Time::Now()).substr(0, 5) +
                      " s of game time");
    return Engine::Log::Count(Engine::LogLevel::Error) == 0 ? 0 : 1;
}
