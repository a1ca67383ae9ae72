// The game in a browser page. The same boot scene, content and game as on the desktop; only the
// platform differs: WebGL 2 on the page's canvas, the page's pointer events, settings kept in the
// browser's local storage, analytics lines the page can read, vibration for haptics.
//
// The page's address may carry ?seed=N (a fixed random seed, as --seed on the desktop),
// ?scene=NAME (start in that scene instead of the boot scene), ?record=1 (record the run; the
// page offers it as a download, which `velmora --replay FILE` plays again on the desktop) and
// ?debug=gl (check WebGL for errors after every frame).
#include "engine/audio/Audio.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Assets.h"
#include "engine/data/SceneCatalog.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/platform/BrowserAudioBackend.h"
#include "engine/platform/BrowserPlatform.h"
#include "engine/platform/BrowserServices.h"
#include "engine/platform/BrowserStorage.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/scenario/RecordingHeader.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/RectTransform.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Lives as long as the page: the browser calls back into them after main has returned.
struct Game {
    Engine::SceneCatalog catalog;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::BrowserPlatform platform;
    Engine::BrowserAudioBackend audio;
    Engine::BrowserStorage storage{"velmora.settings", "/settings/velmora/settings.json"};
    Engine::InputRecorder recorder;
    std::string recording; // the recorded lines, when the run is recorded
    std::string bootScene;
    bool interactive = false;
    std::string answer; // the last answer handed to the page
};

Game* TheGame = nullptr;

// JavaScript: clang-format would take it for C++.
// clang-format off
EM_JS(char*, PageQueryParameter, (const char* name), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});

EM_JS(void, PageReportProgress, (const char* what), {
    if (window.velmoraPage) window.velmoraPage.report(UTF8ToString(what));
});

EM_JS(void, PageOfferRecording, (), {
    if (window.velmoraPage) window.velmoraPage.offerRecording();
});

EM_JS(void, PageShowFailure, (const char* message), {
    if (window.velmoraPage) window.velmoraPage.fail(UTF8ToString(message));
});
// clang-format on

std::string QueryParameter(const char* name) {
    char* value = PageQueryParameter(name);
    if (!value) return {};
    std::string text(value);
    std::free(value);
    return text;
}

void OnFrame(double) {
    Game& game = *TheGame;
    game.storage.Sync();
    // The first frame of a level (after the boot scene handed over) is the first one a player can
    // touch; the page takes its loading screen away then.
    if (!game.interactive && game.runtime->ActiveSceneName() != game.catalog.BootScene() &&
        !game.runtime->ActiveSceneName().empty()) {
        game.interactive = true;
        PageReportProgress("interactive");
    }
}

} // namespace

extern "C" {

/// Where a tap on the object at path lands, as {"x", "y"} in CSS pixels from the canvas's top-left
/// corner, or {"error": ...}: the browser test taps through this as a player would.
EMSCRIPTEN_KEEPALIVE const char* WebPointOf(const char* path) {
    nlohmann::json answer;
    Engine::SceneObject* object = TheGame ? TheGame->runtime->ActiveScene().Find(path) : nullptr;
    Engine::Vector2 point(0.0f);
    if (!object) {
        answer["error"] = std::string("no object at \"") + path + "\"";
    } else if (!Engine::ScenarioRunner::ScreenPointOf(*object, point)) {
        answer["error"] =
            std::string("\"") + path + "\" has neither a screen rectangle nor a collider in view";
    } else {
        Engine::Vector2 css = TheGame->platform.ReferenceToCss(point);
        answer = {{"x", css.x}, {"y", css.y}, {"active", object->ActiveInHierarchy()}};
    }
    TheGame->answer = answer.dump();
    return TheGame->answer.c_str();
}

/// A reference point (1080 x 1920, origin bottom left) in CSS pixels from the canvas's corner.
EMSCRIPTEN_KEEPALIVE const char* WebReferenceToCss(double x, double y) {
    if (!TheGame) return "{}";
    Engine::Vector2 css =
        TheGame->platform.ReferenceToCss(Engine::Vector2(static_cast<float>(x), static_cast<float>(y)));
    TheGame->answer = nlohmann::json{{"x", css.x}, {"y", css.y}}.dump();
    return TheGame->answer.c_str();
}

/// What a finger can tap on the screen now, for the browser test's measure of touch targets: the
/// picture's rectangle and every active element that takes taps (clicks or presses) and is the
/// topmost one at its centre, each as {"path", "x", "y", "width", "height"} in CSS pixels from the
/// canvas's top-left corner.
EMSCRIPTEN_KEEPALIVE const char* WebTapTargets() {
    if (!TheGame) return "{}";
    Engine::BrowserPlatform& platform = TheGame->platform;
    auto cssRect = [&platform](Engine::Vector2 a, Engine::Vector2 b) {
        Engine::Vector2 p = platform.ReferenceToCss(a);
        Engine::Vector2 q = platform.ReferenceToCss(b);
        return nlohmann::json{{"x", std::min(p.x, q.x)},
                              {"y", std::min(p.y, q.y)},
                              {"width", std::abs(q.x - p.x)},
                              {"height", std::abs(q.y - p.y)}};
    };
    Engine::Vector2 reference = platform.GetLetterbox().ReferenceSize();
    nlohmann::json answer{{"picture", cssRect(Engine::Vector2(0.0f), reference)},
                          {"targets", nlohmann::json::array()}};
    Engine::EventSystem* events = Engine::EventSystem::Current();
    for (Engine::RectTransform* rect : TheGame->runtime->ActiveScene().FindAll<Engine::RectTransform>()) {
        Engine::SceneObject& object = rect->GetSceneObject();
        if (!rect->GetCanvas()) continue;
        bool taps = false;
        for (const auto& component : object.Components())
            taps = taps || (component->IsActiveAndEnabled() &&
                            (Engine::ComponentCast::To<Engine::IPointerClickHandler>(component.get()) ||
                             Engine::ComponentCast::To<Engine::IPointerDownHandler>(component.get())));
        if (!taps) continue;
        Engine::Rect screen = rect->ScreenRect();
        if (screen.Width() <= 0.0f || screen.Height() <= 0.0f) continue;
        // Covered by another screen or outside the picture: no finger reaches it.
        Engine::SceneObject* top = events ? events->RaycastUI(screen.Center()) : nullptr;
        bool reached = false;
        for (Engine::SceneObject* at = top; at && !reached; at = at->Parent())
            reached = at == &object;
        if (!reached) continue;
        nlohmann::json target = cssRect(screen.min, screen.Max());
        target["path"] = object.Path();
        answer["targets"].push_back(std::move(target));
    }
    TheGame->answer = answer.dump();
    return TheGame->answer.c_str();
}

/// The navigation of the scene: {"surfaces": added surfaces, "built": the first surface has a
/// mesh, "swaps": background rebuilds it took in, "path": corners from one point to another}.
EMSCRIPTEN_KEEPALIVE const char* WebNavigation(double x0, double y0, double z0, double x1, double y1,
                                               double z1) {
    if (!TheGame) return "{}";
    nlohmann::json path = nlohmann::json::array();
    for (const Engine::Vector3& corner : Engine::Navigation::FindPath(
             Engine::Vector3(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(z0)),
             Engine::Vector3(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1))))
        path.push_back({corner.x, corner.y, corner.z});
    Engine::NavMeshSurface* surface = TheGame->runtime->ActiveScene().FindFirst<Engine::NavMeshSurface>();
    TheGame->answer = nlohmann::json{
        {"surfaces", Engine::Navigation::SurfaceCount()},
        {"built", surface && surface->HasData()},
        {"swaps", surface ? surface->SwapCount() : 0},
        {"path", path}}.dump();
    return TheGame->answer.c_str();
}

/// The run recorded so far (JSON lines), or an empty text when the page was not asked to record.
EMSCRIPTEN_KEEPALIVE const char* WebRecording() {
    if (!TheGame || !TheGame->recorder.IsRecording()) return "";
    TheGame->recorder.Flush();
    return TheGame->recording.c_str();
}

/// The scene, the frame, game time and the stored settings, as JSON.
EMSCRIPTEN_KEEPALIVE const char* WebGameState() {
    if (!TheGame) return "{}";
    nlohmann::json settings = nlohmann::json::object();
    for (const auto& [key, value] : Engine::Settings::Store().Values())
        settings[key] = value;
    TheGame->answer = nlohmann::json{
        {"scene", TheGame->runtime->ActiveSceneName()},
        {"frame", Engine::Time::FrameCount()},
        {"time", Engine::Time::Now()},
        {"width", TheGame->platform.DrawableWidth()},
        {"height", TheGame->platform.DrawableHeight()},
        {"stepMs", TheGame->platform.StepMilliseconds()},
        {"drawMs", TheGame->platform.DrawMilliseconds()},
        {"settings",
         settings}}.dump();
    return TheGame->answer.c_str();
}

} // extern "C"

int main() {
    TheGame = new Game(); // never freed: the page owns the game until it closes
    Game& game = *TheGame;
    Engine::Assets::SetContentRoot("/content");
    Engine::BrowserServices::Install();

    std::string seedText = QueryParameter("seed");
    uint64_t seed = 0;
    bool seeded = false;
    if (!seedText.empty()) {
        char* end = nullptr;
        seed = std::strtoull(seedText.c_str(), &end, 10);
        seeded = end && *end == '\0' && seedText[0] != '-';
        if (!seeded)
            Engine::Log::Warning("velmora: the seed \"" + seedText +
                                 "\" is not a whole number; it is ignored.");
    }
    if (seeded)
        Engine::Random::Seed(seed);
    else
        seed = Engine::Random::SeedFromClock();

    game.storage.Restore();
    Engine::Settings::Open(game.storage.Path());
    if (!game.catalog.Load()) {
        PageShowFailure("The game's content could not be read; see the console.");
        return 1;
    }
    game.runtime = std::make_unique<Engine::Runtime>();
    game.catalog.Attach(*game.runtime);
    game.bootScene = game.catalog.BootScene();
    std::string scene = QueryParameter("scene");
    if (!scene.empty() && !game.catalog.Contains(scene)) {
        Engine::Log::Warning("velmora: there is no scene \"" + scene + "\"; starting from the boot scene.");
        scene.clear();
    }
    if (!scene.empty()) game.bootScene = scene;

    // ?debug=gl asks WebGL for errors after every frame (a wait for the GPU process).
    if (QueryParameter("debug") == "gl") game.platform.SetGlErrorChecks(true);
    if (!game.platform.Start("#canvas")) {
        PageShowFailure("This browser cannot draw the game: it needs WebGL 2.");
        return 1;
    }
    std::string record = QueryParameter("record");
    if (!record.empty() && record != "0") {
        game.recorder.AddSink([](const std::string& line) { TheGame->recording += line + "\n"; });
        game.recorder.Begin(Engine::RecordingHeader::Capture("Velmora " VELMORA_VERSION, "browser", seed,
                                                             game.platform.DrawableWidth(),
                                                             game.platform.DrawableHeight()));
        PageOfferRecording();
    }
    game.runtime->LoadScene(game.bootScene);
    Engine::Audio::SetBackend(&game.audio);
    game.platform.Run(*game.runtime, OnFrame);
    PageReportProgress("started");
    return 0;
}
