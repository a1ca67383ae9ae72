// The game's executable. Headless it runs frames of the boot scene from content/game.json, a
// scenario script, or the bot; --window plays in a desktop window; --validate-content checks every
// content file, --check-balance the shop's prices against the budgets, and both exit. Any run can
// be recorded (--record) and replayed (--replay).
#include "AppOptions.h"
#include "Autoplay/AutoPlayer.h"
#include "ReplaySession.h"
#include "RunRecording.h"
#include "Tools/BalanceCheck.h"
#include "Tools/PaintMaskBaker.h"

#include "engine/core/Runtime.h"
#include "engine/data/Assets.h"
#include "engine/data/ContentValidator.h"
#include "engine/data/SceneCatalog.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Analytics.h"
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

/// Draws the current frame offscreen (at half the reference size unless --window-size says) and
/// writes it as a PNG; the drawing context starts on first use, so runs without pictures never
/// make one.
bool WriteScreenshot(Engine::HeadlessPlatform& screen, const std::string& path, const AppOptions& options) {
    bool sized = options.windowWidth > 0 && options.windowHeight > 0;
    if (!screen.IsDrawing() &&
        !screen.Start(sized ? options.windowWidth : 540, sized ? options.windowHeight : 960))
        return false;
    screen.RenderFrame();
    return screen.WriteScreenshot(path);
}

} // namespace

int main(int argc, char** argv) {
    AppOptions options;
    std::string problem;
    switch (AppOptions::Parse(argc, argv, options, problem)) {
    case AppOptions::Outcome::Help:
        std::fputs(AppOptions::Usage(), stdout);
        return 0;
    case AppOptions::Outcome::Invalid:
        std::fprintf(stderr, "velmora: %s\n%s", problem.c_str(), AppOptions::Usage());
        return 2;
    case AppOptions::Outcome::Run:
        break;
    }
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
        std::printf("%s\n", report.Summary().c_str());
        return report.Passes() ? 0 : 1;
    }

    if (options.bakePaintMasks) return Tools::PaintMaskBaker::BakeShippedContent() ? 0 : 1;

    // A replay starts from its header: its seed, and its settings in memory.
    ReplaySession replay;
    if (!options.replay.empty() && !replay.Load(options.replay)) return 1;
    if (replay.IsLoaded() && (options.hasSeed || !options.settingsPath.empty() || !options.scene.empty() ||
                              !options.script.empty() || options.autoplay > 0 || !options.record.empty()))
        replay.Warn(
            "velmora: a replay plays the recording's own seed, settings and input; --seed, --settings, "
            "--scene, --script, --autoplay and --record are ignored");
    std::string settingsPath =
        options.settingsPath.empty() ? Engine::SettingsStore::DefaultPath("velmora") : options.settingsPath;
    if (std::string clash = options.CheckOutputs(settingsPath); !clash.empty()) {
        std::fprintf(stderr, "velmora: %s\n", clash.c_str());
        return 2;
    }

    // The trace opens first, so what the settings and the scene list report is in it too.
    Engine::Runtime runtime;
    Engine::Trace trace(runtime);
    trace.SetKeepEntries(false); // nothing here reads it back: it only streams to --trace
    if (!options.trace.empty() && !trace.Open(options.trace)) return 1;

    uint64_t seed = options.hasSeed ? options.seed : 0;
    if (!replay.IsLoaded()) {
        if (options.hasSeed)
            Engine::Random::Seed(seed);
        else
            seed = Engine::Random::SeedFromClock();
        Engine::Settings::Open(settingsPath);
        // The analytics events go next to the settings unless a file is named; a store in memory
        // only has no folder, so then only a named file is written.
        std::string analyticsPath = options.analyticsPath;
        if (analyticsPath.empty() && Engine::Settings::Store().IsPersistent())
            analyticsPath = (std::filesystem::path(settingsPath).parent_path() / "analytics.jsonl").string();
        Engine::Analytics::SetFile(analyticsPath);
    }
    Engine::SceneCatalog catalog;
    if (!catalog.Load()) return 1;
    catalog.Attach(runtime);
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
    platform.GetRenderer().Settings().sceneScale = static_cast<float>(options.sceneScale);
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
        if (!options.lastFrame.empty() && !WriteScreenshot(lastScreen, options.lastFrame, options)) return 1;
        return code;
    };
    if (options.autoplay > 0) {
        Autoplay::AutoPlayer player(runtime, options.dt, seed);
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
                if (!WriteScreenshot(screen, path, options) && screen.IsDrawing())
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
        screen.GetRenderer().Settings().sceneScale = static_cast<float>(options.sceneScale);
        runner.SetScreenshotHandler(
            [&screen, &options](const std::string& path) { return WriteScreenshot(screen, path, options); });
        runtime.Step(options.dt); // the first scene loads at the end of this frame
        // A picture of another shape lays the screens out for that shape from the start, so the
        // script's taps land where the pictures show the elements.
        if (options.windowWidth > 0 && options.windowHeight > 0 &&
            screen.Start(options.windowWidth, options.windowHeight))
            screen.RenderFrame();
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
