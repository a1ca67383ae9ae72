// The bot plays 30 chair levels from the boot scene, with a fixed seed, through pointer input.
#include "Autoplay/AutoPlayer.h"
#include "Template/CanvasControl.h"
#include "Template/LevelManager.h"
#include "Velmora/Model/ConfigDataSO.h"
#include "Velmora/Model/MiscConfigData.h"
#include "engine/services/SettingsStore.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/SceneCatalog.h"
#include "engine/services/Random.h"

#include <set>
#include <string>

using namespace Engine;

namespace {

class AutoplayRun : public GameTests::ShippedGameTest {};

} // namespace

TEST_F(AutoplayRun, ThirtyLevelsCycleThroughEveryRoomWithoutAWarning) {
    Random::Seed(2026);
    runtime->LoadScene(catalog.BootScene());
    Frame();
    Autoplay::AutoPlayer player(*runtime, 1.0 / 30.0);
    int wins = 0, losses = 0;
    const char* scenes[] = {"ChairLevel1", "ChairLevel2", "ChairLevel3",
                            "ChairLevel4", "ChairLevel5", "ChairLevel6"};
    std::set<std::string> rooms;
    std::set<int> starCounts;
    int money = 0, unlocked = 0;
    for (int level = 1; level <= 30; ++level) {
        Autoplay::LevelResult result = player.PlayLevel();
        ASSERT_TRUE(result.finished) << result.Line(level);
        EXPECT_EQ(result.scene, scenes[(level - 1) % 6]) << result.Line(level);
        rooms.insert(result.scene);
        EXPECT_GT(result.budget, 0);
        EXPECT_EQ(result.customerState, result.won ? "Win" : "Fail") << result.Line(level);
        // It buys to meet the goal: whenever the budget allows, the level is won.
        EXPECT_EQ(result.won, result.goalAffordable) << result.Line(level);
        (result.won ? wins : losses)++;
        // Stars and coins come only with wins, and the coin count only grows with them (less
        // what the bot spends in the collection).
        EXPECT_EQ(result.stars > 0, result.won) << result.Line(level);
        EXPECT_EQ(result.coins > 0, result.won) << result.Line(level);
        if (result.won) starCounts.insert(result.stars);
        EXPECT_GE(result.money, 0);
        money = result.money;
        unlocked += static_cast<int>(result.unlocked.size());
    }
    EXPECT_EQ(starCounts, (std::set<int>{1, 2, 3})) << "a run shows levels of one, two and three stars";
    EXPECT_EQ(money, Settings::GetInt("Money"));
    EXPECT_GT(unlocked, 0) << "the bot bought a colour in the collection";
    EXPECT_EQ(rooms.size(), 6u); // every room is visited
    EXPECT_GT(wins, 0);
    EXPECT_EQ(Settings::GetInt("NumLevel"), 31);
    std::string problems;
    for (const LogEntry& entry : Log::Entries()) {
        // Previewing a "no detail" choice (free pillows, which a small budget needs) says it has
        // no parts to paint, as it does for a person.
        if (entry.level != LogLevel::Info && entry.text != "Velmora.Presenter.Detail: There are no parts.")
            problems += entry.text + "\n";
    }
    EXPECT_TRUE(problems.empty()) << problems;
}

TEST_F(AutoplayRun, OnBudgetsOfAHundredEveryLevelIsWon) {
    // Every chair's cheapest purchases meet the goal on the smallest budget; a bot that buys as a
    // person who wants to win does wins every time.
    Random::Seed(7);
    runtime->LoadScene(catalog.BootScene());
    Frame();
    auto* misc = Velmora::Model::ConfigDataSO<Velmora::Model::MiscConfigData>::Instance();
    ASSERT_TRUE(misc);
    const std::vector<int> authored = misc->Data().budgets;
    const_cast<Velmora::Model::MiscConfigData&>(misc->Data()).budgets = {100};
    Autoplay::AutoPlayer player(*runtime, 1.0 / 30.0);
    for (int level = 1; level <= 30; ++level) {
        Autoplay::LevelResult result = player.PlayLevel();
        ASSERT_TRUE(result.finished) << result.Line(level);
        EXPECT_EQ(result.budget, 100) << result.Line(level);
        EXPECT_TRUE(result.goalAffordable) << result.Line(level);
        EXPECT_TRUE(result.won) << result.Line(level);
    }
    const_cast<Velmora::Model::MiscConfigData&>(misc->Data()).budgets = authored;
}
