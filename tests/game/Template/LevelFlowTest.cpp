/*
 * Runs the path from boot to level and on to the next one, using small scene files written for the
 * test. Booting makes the LevelLoader asset read the stored NumLevel and NumScene counters, pick a
 * scene from its list and load it; LevelManager and CanvasControl then drive time, panels and
 * analytics inside that scene. Scene loads take effect at the end of a frame, so tests step frames
 * between a request and its check. The index arithmetic is also tested alone, out to the ends of
 * the integer range.
 */
#include "Template/CanvasControl.h"
#include "Template/LevelLoader.h"
#include "Template/LevelManager.h"
#include "Template/Restart.h"
#include "Template/StartGame.h"
#include "support/GameFixture.h"

#include "engine/data/SceneCatalog.h"

using namespace Engine;
using namespace GameTests;

namespace {

// L1, L2 and L3 share this text and differ only in name, so tests tell them apart by the active
// scene's name. The waits of 2 s for a win and 1 s for a loss set the timings used below.
const char* LevelScene = R"({"type": "scene", "objects": [
  {"id": "manager", "name": "LevelManager", "components": [{"type": "LevelManager", "fields": {
      "LevelLoader": "Levels.json", "_timeWaitWin": 2, "_timeWaitLose": 1}}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "CanvasControl", "fields": {
      "_panelMenu": {"ref": "menu"}, "_panelInGame": {"ref": "inGame"}, "_panelWin": {"ref": "win"},
      "_panelLost": {"ref": "lost"}}}, {"type": "Restart"}],
   "children": [{"id": "menu", "name": "Menu"}, {"id": "inGame", "name": "InGame"},
                {"id": "win", "name": "Win"}, {"id": "lost", "name": "Lost"}]}
]})";

class LevelFlow : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Both instances are static and outlive a test, so they are cleared before the new scenes
        // register theirs.
        LevelManager::Instance = nullptr;
        CanvasControl::Instance = nullptr;
        content->Write("Levels.json",
                       R"({"type": "LevelLoader", "fields": {"NameScene": ["L1", "L2", "L3"]}})");
        content->Write("game.json", R"({"bootScene": "Boot", "scenes": ["Boot", "L1", "L2", "L3"]})");
        content->Write("scenes/Boot.json", R"({"type": "scene", "objects": [{"name": "Boot", "components": [
            {"type": "StartGame", "fields": {"LevelLoader": "Levels.json"}}]}]})");
        for (const char* name : {"L1", "L2", "L3"})
            content->Write(std::string("scenes/") + name + ".json", LevelScene);
        // The catalogue is loaded only after all the files are written, since it reads them from
        // the content folder.
        ASSERT_TRUE(catalog.Load());
        catalog.Attach(*runtime);
    }
    void Boot() {
        runtime->LoadScene("Boot");
        Frame(); // the boot scene loads at the end of this frame and asks for the level
        Frame(); // the level loads
    }
    // Each panel's own flag is read, in a fixed order, so a result with one name also proves that
    // the other three are off.
    std::vector<std::string> ActivePanels() {
        std::vector<std::string> shown;
        for (const char* name : {"Menu", "InGame", "Win", "Lost"}) {
            if (GetScene().Find(std::string("Canvas/") + name)->ActiveSelf()) shown.push_back(name);
        }
        return shown;
    }
    LevelLoader& Loader() { return *Assets::Load<LevelLoader>("Levels.json"); }
    // The runtime is attached to this catalogue, so it is kept as a member for as long as the test
    // runs.
    SceneCatalog catalog;
};

} // namespace

TEST(LevelLoaderIndex, TheListRepeatsOnceItIsExhausted) {
    // The index is (numScene - 1) mod count, since the counter starts at 1: with three scenes, 4
    // gives 3 mod 3 = 0, the first scene again.
    const int expected[] = {0, 1, 2, 0, 1, 2, 0};
    for (int numScene = 1; numScene <= 7; ++numScene)
        EXPECT_EQ(LevelLoader::SceneIndex(numScene, 3), expected[numScene - 1]);
    EXPECT_EQ(LevelLoader::SceneIndex(4, 4), 3); // NumScene equal to the count loads the last scene
    EXPECT_EQ(LevelLoader::SceneIndex(5, 4), 0);
}

TEST(LevelLoaderIndex, CountersAtTheEndsOfThe32BitRangeStayInTheList) {
    // Subtracting 1 from INT32_MIN does not fit in 32 bits, so the sum needs a wider type. The
    // remainder is floored to keep it in the list: 0 of 3 gives -1, which becomes 2.
    const struct {
        int numScene, count, index;
    } cases[] = {
        {INT32_MIN, 4, 3}, // -2147483649 mod 4, floored
        {INT32_MAX, 4, 2}, // 2147483646 mod 4
        {INT32_MIN, 3, 0}, {0, 3, 2}, {-1, 4, 2}, {1, 1, 0}, {INT32_MIN, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelLoader::SceneIndex(c.numScene, c.count), c.index) << c.numScene << " of " << c.count;
    EXPECT_EQ(LevelLoader::Next(5), 6);
    EXPECT_EQ(LevelLoader::Next(INT32_MAX), INT32_MAX)
        << "the next level stops at the top instead of wrapping";
}

TEST_F(LevelFlow, FirstBootStartsAtLevelOneAndTheFirstScene) {
    Boot();
    EXPECT_EQ(Settings::GetInt("NumLevel"), 1);
    EXPECT_EQ(Settings::GetInt("NumScene"), 1);
    // The logged scene number is the index into the list, counted from 0, while the level number
    // is the stored counter.
    EXPECT_TRUE(Log::Contains("Load Scene Number 0Level Number 1"));
    EXPECT_EQ(runtime->ActiveSceneName(), "L1");
    EXPECT_TRUE(Analytics::IsInitialized());
}

TEST_F(LevelFlow, BootWithStoredCountersPastTheListStartsItOver) {
    Settings::SetInt("NumLevel", 5);
    // Counter 4 with three scenes gives index 3 mod 3 = 0, so L1 loads while the player still sees
    // level 5.
    Settings::SetInt("NumScene", 4);
    Boot();
    EXPECT_TRUE(Log::Contains("Load Scene Number 0Level Number 5"));
    EXPECT_EQ(runtime->ActiveSceneName(), "L1");
    Settings::DeleteKey("NumScene"); // only the missing counter is set again
    Loader().StartGame();
    EXPECT_EQ(Settings::GetInt("NumLevel"), 5);
    EXPECT_EQ(Settings::GetInt("NumScene"), 1);
}

TEST_F(LevelFlow, StoredCountersAtTheTopOrBottomLoadAListedSceneAndNeverWrap) {
    Settings::SetInt("NumLevel", INT32_MAX);
    Settings::SetInt("NumScene", INT32_MIN);
    Boot();
    EXPECT_EQ(runtime->ActiveSceneName(), "L1"); // -2147483649 mod 3 is 0
    // 2147483646 mod 3 is 0, so the highest counter leads to L1 as well. LoadNextLevel cannot
    // raise it further and loads the same scene again.
    Settings::SetInt("NumScene", INT32_MAX);
    Loader().LoadNextLevel();
    Frame();
    EXPECT_EQ(Settings::GetInt("NumLevel"), INT32_MAX);
    EXPECT_EQ(Settings::GetInt("NumScene"), INT32_MAX);
    EXPECT_EQ(runtime->ActiveSceneName(), "L1");
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(LevelFlow, SocialLayerActivatesTheAppOrLogsItsFailure) {
    Boot();
    EXPECT_TRUE(Social::IsInitialized());
    EXPECT_EQ(Social::ActivationCount(), 1);
    Social::SetGameShown(false);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    Social::SetGameShown(true);
    EXPECT_EQ(Time::TimeScale(), 1.0f);

    // The layer is set up once per run, so its state is cleared to let the second boot try again,
    // this time with the failure setting stored.
    Social::Reset();
    Settings::SetInt(Social::FailInitKey, 1);
    runtime->LoadScene("Boot");
    runtime->Run(3, 0.02);
    EXPECT_FALSE(Social::IsInitialized());
    EXPECT_TRUE(Log::Contains("Failed to Initialize the Social SDK"));
    EXPECT_EQ(runtime->ActiveSceneName(), "L1"); // the level loads all the same
}

TEST_F(LevelFlow, LevelManagerStopsTimeUntilStartAndReportsProgression) {
    Settings::SetInt("NumLevel", 7);
    Settings::SetInt("NumScene", 1);
    runtime->LoadScene("L1");
    Frame();
    // The level holds game time at 0 until LevelStart, so nothing moves behind the menu.
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    Frame(); // the panel switcher's start shows the menu
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"Menu"});

    CanvasControl::Instance->LevelStart();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"InGame"});
    ASSERT_EQ(Analytics::Events().size(), 1u);
    EXPECT_EQ(Analytics::Events()[0].status, ProgressionStatus::Start);
    EXPECT_EQ(Analytics::Events()[0].name, "7");

    int lateWins = 0;
    LevelManager::Instance->OnLateWin.Subscribe([&] { ++lateWins; });
    LevelManager::Instance->LevelWin();
    // Analytics hears of the win at once, while the log line, the Win panel and OnLateWin wait for
    // the delay.
    EXPECT_EQ(Analytics::Events().back().status, ProgressionStatus::Complete);
    EXPECT_FALSE(Log::Contains("Level Win"));
    // The two runs stop at 1.9 s and 2.1 s, on either side of the 2 s wait in the scene.
    runtime->RunFor(1.9, 0.02);
    EXPECT_EQ(lateWins, 0);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"InGame"});
    runtime->RunFor(0.2, 0.02);
    EXPECT_EQ(lateWins, 1);
    EXPECT_TRUE(Log::Contains("Level Win"));
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"Win"});
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // One of these pulses belongs to the win and the other came before it; the next test gets
    // three for two wins.
    EXPECT_EQ(Haptics::Pulses(), (std::vector<HapticPulse>{HapticPulse::Success, HapticPulse::Success}));
}

TEST_F(LevelFlow, EveryWinAndLossIsCarriedOutWithItsOwnLateEvent) {
    runtime->LoadScene("L1");
    runtime->Run(2, 0.02);
    CanvasControl::Instance->LevelStart();
    int lateWins = 0, lateLosses = 0;
    LevelManager::Instance->OnLateWin.Subscribe([&] { ++lateWins; });
    LevelManager::Instance->OnLateLost.Subscribe([&] { ++lateLosses; });
    LevelManager::Instance->LevelWin();
    LevelManager::Instance->LevelWin();
    LevelManager::Instance->LevelLost();
    // The loss was asked for last but waits only 1 s, so it comes due before the two wins.
    runtime->RunFor(1.1, 0.02);
    EXPECT_EQ(lateLosses, 1);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"Lost"});
    // The wins still have about a second to wait, so the time scale is put back to 1 to let game
    // time run on.
    Time::SetTimeScale(1.0f);
    runtime->RunFor(1.0, 0.02);
    EXPECT_EQ(lateWins, 2);
    EXPECT_EQ(Haptics::Pulses(), (std::vector<HapticPulse>{HapticPulse::Success, HapticPulse::Success,
                                                           HapticPulse::Success, HapticPulse::Failure}));
}

TEST_F(LevelFlow, NextLevelAdvancesBothCountersBeforeLoading) {
    Settings::SetInt("NumLevel", 3);
    Settings::SetInt("NumScene", 3);
    runtime->LoadScene("L3");
    runtime->Run(2, 0.02);
    CanvasControl::Instance->LoadNextLevel();
    // Both counters are checked before a frame runs: they must be stored by the time the load is
    // requested, because the scene is chosen from the new value, (4 - 1) mod 3 = 0.
    EXPECT_EQ(Settings::GetInt("NumLevel"), 4);
    EXPECT_EQ(Settings::GetInt("NumScene"), 4);
    EXPECT_TRUE(Log::Contains("Load Scene Number 0Level Number 4"));
    Frame();
    EXPECT_EQ(runtime->ActiveSceneName(), "L1");
    EXPECT_TRUE(LevelManager::Instance); // the new scene's manager took over
}

TEST_F(LevelFlow, ClearPrefsWipesEverySettingAndReloads) {
    Settings::SetInt("NumLevel", 3);
    Settings::SetInt("Money", 10);
    runtime->LoadScene("L2");
    runtime->Run(2, 0.02);
    GetScene().Find("Canvas")->GetComponent<Restart>()->ClearPrefs();
    // The whole store is emptied, including Money, which the level code never reads here.
    EXPECT_TRUE(Settings::Store().Values().empty());
    Frame();
    // The active scene is reloaded as it is; choosing by counter would have led elsewhere than L2.
    EXPECT_EQ(runtime->ActiveSceneName(), "L2");
    EXPECT_EQ(Loader().NumLevel(), 0);
}

TEST_F(LevelFlow, AnEmptySceneListIsAnErrorNotACrash) {
    content->Write("Empty.json", R"({"type": "LevelLoader", "fields": {"NameScene": []}})");
    // A remainder by a count of 0 is undefined, so the empty list has to be caught before the
    // index is worked out.
    Assets::Load<LevelLoader>("Empty.json")->StartGame();
    EXPECT_TRUE(Log::Contains("lists no scene in NameScene"));
}

TEST_F(LevelFlow, AnEditedNumSceneBelowOneStillLoadsAListedScene) {
    // The index is a floored remainder, so a counter below 1 counts back from the end of the list.
    for (auto [stored, scene] : {std::pair{0, "L3"}, std::pair{-5, "L1"}, std::pair{-1, "L2"}}) {
        // With three scenes, 0 gives -1 mod 3 = 2, which is L3; -5 gives -6 mod 3 = 0, which is
        // L1; -1 gives -2 mod 3 = 1, which is L2.
        Settings::SetInt("NumScene", stored);
        Loader().LoadScene();
        Frame();
        EXPECT_EQ(runtime->ActiveSceneName(), scene) << stored;
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}
