// The game's executable. Headless it runs frames of the boot scene from content/game.json, a
// scenario script, or the bot; --window plays in a desktop window; --validate-content checks every
// content file, --check-balance the shop's prices against the budgets, and both exit. Any run can
// be recorded (--record) and replayed (--replay).
#include "Autoplay/AutoPlayer.h"
#include "ReplaySession.h"
#include "RunRecording.h"
#include "Tools/BalanceCheck.h"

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
    std::string record;
    std::string replay;
    std::string lastFrame;
    bool validateContent = false;
    bool checkBalance = false;
    bool window = false;
    int windowWidth = 0; // 0: fit to the display
    int windowHeight = 0;
    int autoplay = 0;
};

const char* Usage =
    "usage: velmora [--frames N] [--dt SECONDS] [--seed N] [--settings PATH] [--content DIR]\n"
    "               [--scene NAME] [--script FILE] [--trace FILE] [--window] [--validate-content]\n"
    "               [--autoplay LEVELS [--screenshots DIR]] [--window-size WxH] [--check-balance]\n"
    "               [--record FILE] [--replay FILE] [--last-frame FILE]\n"
    "  --window     play in a desktop window (mouse or touch) instead of running headless\n"
    "  --window-size  the window's size in pixels, e.g. 450x800 (default: the largest 9:16\n"
    "               that fits 90 % of the screen's usable height)\n"
    "  --check-balance  every chair on every budget: can it be won, and do the choices matter\n"
    "  --autoplay   a bot plays this many levels headless and prints one line per level\n"
    "  --screenshots  with --autoplay, a picture of every stage of the first level into DIR\n"
    "  --record     write the run's seed, settings, time steps and input to FILE\n"
    "  --replay     play a recorded run again (headless, or with --window in a window)\n"
    "  --last-frame a PNG of the run's last frame at its end\n";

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
        } else if (arg == "--check-balance") {
            options.checkBalance = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--window-size") {
            const char* value = next();
            if (!value) return false;
            int width = 0, height = 0;
            char rest = 0;
            if (std::sscanf(value, "%dx%d%c", &width, &height, &rest) != 2 || width < 1 || height < 1 ||
                width > 16384 || height > 16384) {
                std::fprintf(
                    stderr, "velmora: --window-size takes WIDTHxHEIGHT in pixels, like 450x800, not \"%s\"\n",
                    value);
                return false;
            }
            options.windowWidth = width;
            options.windowHeight = height;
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
        } else if (arg == "--settings" || arg == "--content" || arg == "--scene" || arg == "--script" ||
                   arg == "--trace" || arg == "--screenshots" || arg == "--record" || arg == "--replay" ||
                   arg == "--last-frame") {
            const char* value = next();
            if (!value) return false;
            std::string* target = arg == "--settings"     ? &options.settingsPath
                                  : arg == "--content"    ? &options.contentPath
                                  : arg == "--scene"      ? &options.scene
                                  : arg == "--script"     ? &options.script
                                  : arg == "--trace"      ? &options.trace
                                  : arg == "--record"     ? &options.record
                                  : arg == "--replay"     ? &options.replay
                                  : arg == "--last-frame" ? &options.lastFrame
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

    if (options.checkBalance) {
        Tools::BalanceCheck::Report report = Tools::BalanceCheck::CheckShippedContent();
        std::fputs(report.Table().c_str(), stdout);
        for (const std::string& problem : report.problems)
            std::printf("%s\n", problem.c_str());
        std::printf("balance %s: %zu pair(s) of chair and budget\n", report.Passes() ? "passes" : "fails",
                    report.pairs.size());
        return report.Passes() ? 0 : 1;
    }

    // A replay starts from its header: its seed, and its settings in memory.
    ReplaySession replay;
    if (!options.replay.empty() && !replay.Load(options.replay)) return 1;
    if (replay.IsLoaded() && (options.hasSeed || !options.settingsPath.empty() || !options.scene.empty() ||
                              !options.script.empty() || options.autoplay > 0 || !options.record.empty()))
        std::fputs(
            "velmora: a replay plays the recording's own seed, settings and input; --seed, --settings, "
            "--scene, --script, --autoplay and --record are ignored\n",
            stderr);
    uint64_t seed = options.hasSeed ? options.seed : 0;
    if (!replay.IsLoaded()) {
        if (options.hasSeed)
            Engine::Random::Seed(seed);
        else
            seed = Engine::Random::SeedFromClock();
    }
    std::string settingsPath =
        options.settingsPath.empty() ? Engine::SettingsStore::DefaultPath("velmora") : options.settingsPath;
    if (!replay.IsLoaded()) Engine::Settings::Open(settingsPath);
    Engine::SceneCatalog catalog;
    if (!catalog.Load()) return 1;

    Engine::Runtime runtime;
    catalog.Attach(runtime);
    Engine::Trace trace(runtime);
    if (!options.trace.empty() && !trace.Open(options.trace)) return 1;
    if (replay.IsLoaded())
        return replay.Run(runtime, trace, !options.trace.empty(), options.window, options.lastFrame);

    Engine::DesktopPlatform platform;
    Engine::DesktopOptions window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    if (options.window && !platform.Start(window)) {
        std::fputs("velmora: no window could be opened; run without --window to play headless\n", stderr);
        return 1;
    }
    // The desktop game always keeps its last run beside the settings.
    RunRecording recording;
    if ((options.window || !options.record.empty()) &&
        !recording.Start(options.record, options.window ? RunRecording::FolderOf(settingsPath) : "",
                         Engine::RecordingHeader::Capture("Velmora " VELMORA_VERSION,
                                                          options.window            ? "window"
                                                          : options.autoplay > 0    ? "autoplay"
                                                          : !options.script.empty() ? "script"
                                                                                    : "frames",
                                                          seed,
                                                          options.window ? platform.DrawableWidth() : 540,
                                                          options.window ? platform.DrawableHeight() : 960)))
        return 1;
    runtime.LoadScene(options.scene.empty() ? catalog.BootScene() : options.scene);

    if (options.window) {
        // A traced session records the pointer too, with what each press and release was over, so
        // a game played from outside can be checked against what it hit.
        if (!options.trace.empty())
            platform.SetPointerListener(
                [&trace](const Engine::PointerReport& report) { trace.WritePointer(report); });
        platform.Run(runtime);
        recording.Finish();
        if (!options.lastFrame.empty() && !ReplaySession::WriteWindowFrame(platform, options.lastFrame))
            return 1;
        return 0;
    }

    Engine::HeadlessPlatform lastScreen;
    auto finish = [&](int code) {
        recording.Finish();
        if (!options.lastFrame.empty() && !WriteScreenshot(lastScreen, options.lastFrame)) return 1;
        return code;
    };
    if (options.autoplay > 0) {
        Autoplay::AutoPlayer player(runtime, options.dt, seed);
        Engine::HeadlessPlatform screen;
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
        return finish(stuck == 0 && Engine::Log::Count(Engine::LogLevel::Error) == 0 ? 0 : 1);
    }

    if (!options.script.empty()) {
        Engine::ScenarioRunner runner(runtime, trace, options.dt);
        Engine::HeadlessPlatform screen;
        runner.SetScreenshotHandler(
            [&screen](const std::string& path) { return WriteScreenshot(screen, path); });
        runtime.Step(options.dt); // the first scene loads at the end of this frame
        bool ok = runner.LoadFile(options.script) && runner.Run();
        for (const std::string& error : runner.Errors())
            std::fprintf(stderr, "%s\n", error.c_str());
        return finish(ok ? 0 : 1);
    }
    runtime.Run(options.frames, options.dt);

    Engine::Log::Info("velmora: " + std::to_string(options.frames) + " frames of \"" +
                      runtime.ActiveSceneName() + "\", " + std::to_string(Engine::Time::Now()).substr(0, 5) +
                      " s of game time");
    return finish(Engine::Log::Count(Engine::LogLevel::Error) == 0 ? 0 : 1);
}
