/*
 * Plays a run through the framework levels from a script file, then judges it by what was
 * recorded. The runner steps the game while the trace gathers entries by kind, and the checks read
 * scenes, logs, analytics and settings from it afterwards. The trace has to exist before the boot
 * scene loads, because that scene is the first one expected in the list.
 */
#include "Template/CanvasControl.h"
#include "Template/LevelManager.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/SceneCatalog.h"
#include "engine/scenario/ScenarioRunner.h"

using namespace Engine;
using Json = nlohmann::json;

namespace {

class ShippedContentScenario : public GameTests::ShippedGameTest {
protected:
    std::vector<std::string> Texts(const Trace& trace) {
        std::vector<std::string> texts;
        for (const Json& entry : trace.OfKind("log"))
            texts.push_back(entry["text"]);
        return texts;
    }
};

} // namespace

TEST_F(ShippedContentScenario, BootStartWinNextLevelLoseAndRestart) {
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace, 1.0 / 30.0);
    runtime->LoadScene("FrameworkBoot"); // the framework levels, with their debug cubes
    ASSERT_TRUE(runner.LoadFile(std::string(VELMORA_SOURCE_DIR) + "/tests/e2e/scripts/level_flow.script"));
    ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());

    std::vector<std::string> scenes;
    for (const Json& entry : trace.OfKind("scene"))
        scenes.push_back(entry["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"FrameworkBoot", "Level1", "Level2", "Level2"}));

    std::vector<std::string> texts = Texts(trace);
    // The index of a text's first appearance, or the size of the list when it is absent. The
    // checks below form a chain: each text must come before the next, and the last must lie inside
    // the list, so one missing text breaks at least one of them.
    auto at = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_LT(at("Load Scene Number 0Level Number 1"), at("Level Win"));
    EXPECT_LT(at("Level Win"), at("Load Scene Number 1Level Number 2"));
    EXPECT_LT(at("Load Scene Number 1Level Number 2"), at("Level Lost"));
    EXPECT_LT(at("Level Lost"), static_cast<long>(texts.size()));

    std::vector<std::pair<std::string, std::string>> analytics;
    for (const Json& entry : trace.OfKind("analytics"))
        analytics.emplace_back(entry["status"], entry["name"]);
    EXPECT_EQ(analytics, (std::vector<std::pair<std::string, std::string>>{
                             {"start", "1"}, {"complete", "1"}, {"start", "2"}, {"fail", "2"}}));

    // "Level Win" comes after the authored delay, not at the press.
    double winAt = 0, lateWinAt = 0;
    for (const Json& entry : trace.Entries()) {
        if (entry["kind"] == "analytics" && entry["status"] == "complete") winAt = entry["time"];
        if (entry["kind"] == "log" && entry["text"] == "Level Win") lateWinAt = entry["time"];
    }
    // The tolerance of 0.05 s leaves room for one step of 1/30 s, about 0.033. If neither entry
    // was found, both times stay 0 and the check fails.
    EXPECT_NEAR(lateWinAt - winAt, 1.0, 0.05);

    // The restart reloaded level 2 without touching the counters; its menu shows again.
    auto settings = trace.OfKind("settings");
    ASSERT_FALSE(settings.empty());
    // The last settings entry holds the state at the end of the run, after the restart.
    EXPECT_EQ(settings.back()["values"]["NumLevel"], 2);
    EXPECT_EQ(settings.back()["values"]["NumScene"], 2);
    ASSERT_EQ(trace.OfKind("inspect").size(), 1u);
    EXPECT_TRUE(trace.OfKind("inspect")[0]["activeSelf"].get<bool>());
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}
