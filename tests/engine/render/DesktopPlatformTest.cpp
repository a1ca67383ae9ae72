/*
 * Feeds hand-made SDL events to the desktop window platform and checks what comes out in the event
 * system, Social, the pointer listener and an input recording. Events take two routes: HandleEvent
 * gives one straight to the platform, while SDL_PushEvent leaves it in SDL's queue for Run to
 * find. Open comes first in a test, because the window size fixes the letterbox and with it the
 * scale of the expected positions. Pointer positions are read after Frame(), which lets the
 * runtime work through the queued input.
 */
#include "RenderFixture.h"

#include "engine/platform/DesktopPlatform.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/services/Social.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstdlib>

using namespace Engine;
using namespace RenderTests;

namespace {

// The same window code with no display: SDL's offscreen driver.
class RenderDesktop : public EngineTests::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // SDL reads this variable when its video part starts, so it must be set before Open. The
        // final 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Social is reached through static functions, so its state outlives a test; it is reset
        // here and again in TearDown.
        Social::Reset();
    }
    void TearDown() override {
        // The platform goes down before the runtime fixture does, the reverse of the order in
        // which they came up.
        platform.Shutdown();
        Social::Reset();
        RuntimeTest::TearDown();
    }
    void Open(int width, int height) {
        DesktopOptions options;
        options.width = width;
        options.height = height;
        options.fallbackRefreshRate = 0; // tests do not wait for a display
        options.sound = false;
        if (!platform.Start(options)) GTEST_SKIP() << "SDL cannot open even an offscreen window here";
    }
    // SDL_Event is a union, and motion and button events keep their coordinates in different
    // members, so the type decides which one is filled. x and y are window pixels from the top
    // left.
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        return event;
    }
    // SDL gives touch positions as fractions of the window from 0 to 1, not as pixels: 0.25 across
    // a 540 wide window is pixel 135, or 270 in reference units.
    static SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }
    static SDL_Event Key(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        return event;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    }
    // Gives null for an id that has had no input yet, so tests assert on it before they read
    // through it.
    const PointerEventData* Pointer(int id) { return EventSystem::Current()->Pointer(id); }

    DesktopPlatform platform;
};

TEST_F(RenderDesktop, MouseIsPointerZeroInReferencePixelsThroughTheLetterbox) {
    // A square is wider than a tablet: the picture is 3:4, 750 x 1000 from x = 125, and the
    // reference grows to 1440 x 1920.
    Open(1000, 1000);
    ASSERT_EQ(platform.GetLetterbox().X(), 125);
    // One window pixel is 1920 / 1000 = 1.92 reference units and y turns over: x is 375 * 1.92 =
    // 720 and y is (1000 - 500) * 1.92 = 960.
    platform.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 125 + 750 / 2, 500));
    Frame();
    ASSERT_NE(Pointer(0), nullptr);
    EXPECT_TRUE(Pointer(0)->isDown);
    EXPECT_NEAR(Pointer(0)->position.x, 720.0f, 2.0f);
    EXPECT_NEAR(Pointer(0)->position.y, 960.0f, 2.0f);

    platform.HandleEvent(Mouse(SDL_MOUSEMOTION, 125, 0)); // the picture's upper-left corner
    Frame();
    EXPECT_NEAR(Pointer(0)->position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(Pointer(0)->position.y, 1920.0f, 1e-3f);

    platform.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 125 + 750, 1000));
    Frame();
    EXPECT_FALSE(Pointer(0)->isDown);
    EXPECT_NEAR(Pointer(0)->position.x, 1440.0f, 1e-2f);
    EXPECT_NEAR(Pointer(0)->position.y, 0.0f, 1e-3f);

    // Moving with the button up is hover, which the screen does not get.
    platform.HandleEvent(Mouse(SDL_MOUSEMOTION, 500, 500));
    Frame();
    // Had the hover come through, x would now be (500 - 125) * 1.92 = 720.
    EXPECT_NEAR(Pointer(0)->position.x, 1440.0f, 1e-2f);
}

TEST_F(RenderDesktop, TouchesArePointersFromOneUpAndTheirIdsAreReused) {
    Open(540, 960);
    // SDL's finger ids are arbitrary numbers; the platform maps them to small pointer ids in order
    // of arrival, here 71 to 1 and 93 to 2, leaving 0 to the mouse.
    platform.HandleEvent(Finger(SDL_FINGERDOWN, 71, 0.25f, 0.5f));
    platform.HandleEvent(Finger(SDL_FINGERDOWN, 93, 0.75f, 0.25f));
    Frame();
    ASSERT_NE(Pointer(1), nullptr);
    ASSERT_NE(Pointer(2), nullptr);
    EXPECT_EQ(Pointer(0), nullptr) << "touches are not the mouse";
    EXPECT_NEAR(Pointer(1)->position.x, 270.0f, 1e-2f);
    EXPECT_NEAR(Pointer(1)->position.y, 960.0f, 1e-2f);
    EXPECT_NEAR(Pointer(2)->position.x, 810.0f, 1e-2f);
    EXPECT_NEAR(Pointer(2)->position.y, 1440.0f, 1e-2f);

    platform.HandleEvent(Finger(SDL_FINGERMOTION, 93, 0.5f, 0.5f));
    // The lift comes before the next finger lands, all within one frame, so id 1 is free again
    // when finger 55 asks for one. Its x is then 0.1 * 1080 = 108.
    platform.HandleEvent(Finger(SDL_FINGERUP, 71, 0.25f, 0.5f));
    platform.HandleEvent(Finger(SDL_FINGERDOWN, 55, 0.1f, 0.1f));
    Frame();
    EXPECT_NEAR(Pointer(2)->position.x, 540.0f, 1e-2f);
    EXPECT_TRUE(Pointer(1)->isDown) << "the new finger took the freed id";
    EXPECT_NEAR(Pointer(1)->position.x, 108.0f, 1e-2f);
    EXPECT_EQ(Pointer(3), nullptr);

    // A finger the platform never saw come down is ignored.
    platform.HandleEvent(Finger(SDL_FINGERUP, 999, 0.5f, 0.5f));
    Frame();
    EXPECT_EQ(Pointer(3), nullptr);
}

TEST_F(RenderDesktop, HidingAndShowingTheWindowIsReportedToSocial) {
    Open(540, 960);
    EXPECT_TRUE(Social::IsGameShown());
    struct Case {
        Uint8 event;
        bool shown;
    };
    // The rows build on each other, as nothing is reset between them. The last one starts from a
    // shown window: losing the focus leaves it visible, so the flag must stay true.
    const Case cases[] = {{SDL_WINDOWEVENT_HIDDEN, false},
                          {SDL_WINDOWEVENT_SHOWN, true},
                          {SDL_WINDOWEVENT_MINIMIZED, false},
                          {SDL_WINDOWEVENT_RESTORED, true},
                          {SDL_WINDOWEVENT_FOCUS_LOST, true}};
    for (const Case& c : cases) {
        platform.HandleEvent(Window(c.event));
        EXPECT_EQ(Social::IsGameShown(), c.shown) << static_cast<int>(c.event);
    }
}

TEST_F(RenderDesktop, RunEndsWhenTheWindowClosesOrTheCallbackSaysSo) {
    Open(540, 960);
    int calls = 0;
    // The callback returns true, true, then false, and Run returns 3: the frame on which it asks
    // to stop is counted too.
    EXPECT_EQ(platform.Run(*runtime,
                           [&](double delta) {
                               EXPECT_GT(delta, 0.0);
                               EXPECT_LE(delta, DesktopPlatform::MaxFrameSeconds);
                               return ++calls < 3;
                           }),
              3);
    int64_t frameBefore = runtime->GetClock().frame;

    SDL_Event close = Window(SDL_WINDOWEVENT_CLOSE);
    // The close waits in SDL's queue, and Run must take it before stepping: it returns 0 and the
    // clock's frame stays where it was.
    SDL_PushEvent(&close);
    EXPECT_EQ(platform.Run(*runtime), 0);
    EXPECT_TRUE(platform.QuitRequested());
    EXPECT_EQ(runtime->GetClock().frame, frameBefore) << "no step after the close";
}

TEST_F(RenderDesktop, EscapeEndsRunOtherKeysDoNot) {
    Open(540, 960);
    for (SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_q}) {
        platform.HandleEvent(Key(key));
        EXPECT_FALSE(platform.QuitRequested()) << SDL_GetKeyName(key);
    }
    SDL_Event escape = Key(SDLK_ESCAPE);
    SDL_PushEvent(&escape);
    int frames = 0;
    // The limit of three frames is a backstop: if Escape were not noticed, the test would fail
    // with 3 instead of running on for ever.
    EXPECT_EQ(platform.Run(*runtime, [&frames](double) { return ++frames < 3; }), 0);
    EXPECT_TRUE(platform.QuitRequested());
}

TEST_F(RenderDesktop, ThePointerListenerHearsWhatTheScreenGetsWithTheElementUnderPressAndRelease) {
    Open(540, 960);
    SceneObject* canvas = RectTransform::CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* button = RectTransform::CreateObject("Button", canvas);
    auto& rect = static_cast<RectTransform&>(button->GetTransform());
    rect.SetAnchors({0, 0}, {0, 0});
    rect.pivot = {0, 0};
    rect.anchoredPosition = {440, 430}; // round the middle of the window's lower half
    rect.sizeDelta = {200, 100};
    button->AddComponent<Image>();
    std::vector<PointerReport> heard;
    platform.SetPointerListener([&heard](const PointerReport& report) { heard.push_back(report); });
    Frame();

    platform.HandleEvent(Mouse(SDL_MOUSEMOTION, 270, 720)); // hover: neither the screen nor the listener
    platform.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 270, 720));
    // Window pixels count double in reference units and y turns over, so (100, 100) is heard as
    // (200, 1920 - 200) = (200, 1720).
    platform.HandleEvent(Mouse(SDL_MOUSEMOTION, 100, 100));
    platform.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 260, 730));
    platform.HandleEvent(Finger(SDL_FINGERUP, 999, 0.5f, 0.5f)); // never came down
    platform.HandleEvent(Finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f));
    Frame();

    using Action = PointerReport::Action;
    struct Expected {
        Action action;
        int pointer;
        Vector2 point;
        const char* over;
    };
    // Six events go in and four reports come out, since the hover and the lift of the unknown
    // finger leave none. The press at (540, 480) lies inside the button, which spans 440 to 640 by
    // 430 to 530; the finger at (108, 1728) is over no element, so its path is empty.
    const Expected expected[] = {{Action::Down, 0, {540, 480}, "Canvas/Button"},
                                 {Action::Move, 0, {200, 1720}, ""}, // moves are not looked up
                                 {Action::Up, 0, {520, 460}, "Canvas/Button"},
                                 {Action::Down, 1, {108, 1728}, ""}};
    // Stops the test on a wrong count, so the loop cannot read past the end of expected.
    ASSERT_EQ(heard.size(), std::size(expected));
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].action, expected[i].action) << i;
        EXPECT_EQ(heard[i].pointer, expected[i].pointer) << i;
        EXPECT_NEAR(heard[i].point.x, expected[i].point.x, 1e-2f) << i;
        EXPECT_NEAR(heard[i].point.y, expected[i].point.y, 1e-2f) << i;
        EXPECT_EQ(heard[i].over, expected[i].over) << i;
    }
    // What the listener hears is what the screen got.
    EXPECT_NEAR(Pointer(0)->position.x, 520.0f, 1e-2f);
    EXPECT_NEAR(Pointer(1)->position.y, 1728.0f, 1e-2f);
    EXPECT_STREQ(PointerReport::ActionName(Action::Move), "move");
}

TEST_F(RenderDesktop, DrawsTheLetterboxedFrameIntoTheWindow) {
    Open(400, 400);
    if (!platform.IsDrawing()) GTEST_SKIP() << "the offscreen window has no GL context here";
    platform.GetRenderer().Settings().background = Background;
    platform.GetRenderer().Settings().barColor = Color(0, 0, 0, 1);
    Frame();
    platform.Draw();
    // Read before Present, because swapping buffers leaves the contents of the back buffer
    // undefined.
    PixelBuffer pixels = platform.ReadPixels();
    platform.Present();
    ASSERT_EQ(pixels.Width(), platform.DrawableWidth());
    Letterbox box = platform.GetLetterbox();
    EXPECT_TRUE(Near(pixels.At(pixels.Width() / 2, pixels.Height() / 2), Bytes(Background)));
    // A 400 x 400 drawable holds a 300 x 400 picture from x = 50, so this samples x = 48, on the
    // left bar. The background's bytes are 51, well outside Near's tolerance of 3 from black.
    EXPECT_TRUE(Near(pixels.At(box.X() - 2, pixels.Height() / 2), {0, 0, 0, 255}));
}

} // namespace

TEST_F(RenderDesktop, AWindowsRunIsRecordedInWholeMicrosecondsAndAWatchedReplayTakesNoWindowInput) {
    Open(540, 960);
    std::vector<std::string> lines;
    InputRecorder recorder;
    recorder.AddSink([&lines](const std::string& line) { lines.push_back(line); });
    recorder.Begin(
        RecordingHeader::Capture("Test", "window", 1, platform.DrawableWidth(), platform.DrawableHeight()));
    // Sent before Run, so the press belongs to the first recorded step; (270, 480) in the window
    // is (540, 960) in the recording.
    platform.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
    int frames = 0;
    platform.Run(*runtime, [&frames](double) { return ++frames < 4; });
    // No step follows this event, so it must still reach the recording's last line when End is
    // called.
    platform.HandleEvent(Window(SDL_WINDOWEVENT_HIDDEN));
    recorder.End();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[1].find("\"in\":[[\"down\",0,540,960]"), std::string::npos) << lines[1];
    EXPECT_NE(lines.back().find("[\"visible\",false]"), std::string::npos) << lines.back();
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        double step = nlohmann::json::parse(lines[i])["dt"].get<double>();
        // Rounding to six decimals must change nothing: 0.016667 passes, while 0.0166667 would
        // come back as 0.016667 and differ.
        EXPECT_EQ(step, std::round(step * 1e6) / 1e6) << lines[i];
    }

    platform.SetInputEnabled(false);
    // The hide event above left the flag false; it is raised again so that a second hide getting
    // through would show.
    Social::SetGameShown(true);
    platform.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 270, 480));
    platform.HandleEvent(Finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f));
    platform.HandleEvent(Window(SDL_WINDOWEVENT_HIDDEN));
    // No frame has run since the input was sent, so an event let through would still be waiting in
    // the queue.
    EXPECT_EQ(EventSystem::Current()->QueuedCount(), 0u);
    EXPECT_TRUE(Social::IsGameShown());
    SDL_Event escape = Key(SDLK_ESCAPE);
    platform.HandleEvent(escape);
    EXPECT_TRUE(platform.QuitRequested()) << "Escape still ends a watched replay";
}
