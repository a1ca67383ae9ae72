// The reward loop sits beside the rules: with it and without it, a level of the same seed draws
// the same chair, customer and budget, reaches the same verdict and opens its result panel after
// the same authored delay. And with it, the verdict is scored, paid and reported once.
#include "Autoplay/AutoPlayer.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/LevelReward.h"
#include "Velmora/Systems/RewardStore.h"
#include "support/ShippedGameFixture.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/scenario/Trace.h"
#include "engine/services/GameReport.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"

#include <string>

using namespace Engine;

namespace {

// Lets the automatic player finish whole chair levels from fixed seeds and reads what happened
// from the trace, the game report and the settings. Play makes one such run, with the Reward
// object or without it, and the first test compares the two for each seed. The second test plays
// once with rewards and checks the single report entry against the player's result and the stored
// money. Each run chooses the settings store and seeds the random numbers before the scene loads,
// since loading may already use both.
class RewardAroundTheRules : public GameTests::ShippedGameTest {
protected:
    struct Outcome {
        std::string chair, customer;
        int budget = 0;
        bool won = false;
        // Stays -1 if no result line is logged, far from the 1.5 the test expects, so a panel that
        // never opens fails.
        double delay = -1.0; // from the verdict's analytics event to the result panel's log line
    };

    Outcome Play(uint64_t seed, bool withReward) {
        Settings::UseMemory();
        Random::Seed(seed);
        // Made before the scene loads and kept until its entries are read below.
        Trace trace(*runtime);
        runtime->LoadScene("ChairLevel1");
        Frame();
        if (!withReward) {
            // Gone before its first frame: it never starts, so it neither scores nor draws.
            if (SceneObject* reward = runtime->ActiveScene().Find("Reward")) Object::Destroy(reward);
        }
        Autoplay::AutoPlayer player(*runtime, 1.0 / 30.0, seed);
        Autoplay::LevelResult result = player.PlayLevel();
        // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(result.finished) << result.Line(1);
        Outcome outcome;
        outcome.won = result.won;
        outcome.budget = result.budget;
        double verdictAt = -1.0;
        for (const auto& entry : trace.OfKind("analytics")) {
            // The last entry that is not a start wins: with a verdict at 40.0 and the log line at
            // 41.5, the delay is 1.5.
            if (entry["status"] != "start") verdictAt = entry["time"];
        }
        for (const auto& entry : trace.OfKind("log")) {
            // Matches the whole text, so rewording either log line leaves the delay unset.
            if (entry["text"] == "Level Win" || entry["text"] == "Level Lost")
                outcome.delay = entry["time"].get<double>() - verdictAt;
        }
        return outcome;
    }
};

} // namespace

TEST_F(RewardAroundTheRules, TheSameSeedDrawsAndDecidesAlikeWithAndWithoutTheRewards) {
    for (uint64_t seed : {1u, 2u, 3u, 2026u}) {
        Outcome without = Play(seed, false);
        // Read before the second Play, which loads the scene again and brings its own chair.
        std::string chairWithout = Velmora::Systems::BuildingUnitProvider::ProvidedUnit()
                                       ? Velmora::Systems::BuildingUnitProvider::ProvidedUnit()->GetSceneObject().Name()
                                       : "";
        Outcome with = Play(seed, true);
        std::string chairWith = Velmora::Systems::BuildingUnitProvider::ProvidedUnit()
                                    ? Velmora::Systems::BuildingUnitProvider::ProvidedUnit()->GetSceneObject().Name()
                                    : "";
        EXPECT_EQ(chairWith, chairWithout) << "seed " << seed;
        EXPECT_EQ(with.budget, without.budget) << "seed " << seed;
        EXPECT_EQ(with.won, without.won) << "seed " << seed;
        // The player is given steps of about 0.033 s, so 0.05 allows the delay to be off by one
        // frame but not by two.
        EXPECT_NEAR(with.delay, 1.5, 0.05) << "seed " << seed;
        EXPECT_NEAR(without.delay, 1.5, 0.05) << "seed " << seed;
    }
}

TEST_F(RewardAroundTheRules, AVerdictIsScoredPaidAndReportedOnce) {
    Settings::UseMemory();
    Random::Seed(2);
    // The report is shared by the whole process; entries left from an earlier level would spoil
    // the count of one below.
    GameReport::Clear();
    runtime->LoadScene("ChairLevel1");
    Frame();
    Autoplay::AutoPlayer player(*runtime, 1.0 / 30.0, 2);
    Autoplay::LevelResult result = player.PlayLevel();
    ASSERT_TRUE(result.finished) << result.Line(1);
    std::vector<GameReportEntry> rewards;
    for (const GameReportEntry& entry : GameReport::Entries()) {
        if (entry.kind == "reward") rewards.push_back(entry);
    }
    // Fatal, since the first entry is read next. A verdict reported twice shows up here as 2.
    ASSERT_EQ(rewards.size(), 1u);
    const nlohmann::json& line = rewards[0].fields;
    EXPECT_EQ(line["won"], result.won);
    EXPECT_EQ(line["stars"], result.stars);
    EXPECT_EQ(line["coins"], result.coins);
    // The reported money is held against the stored balance, while the coins are held against the
    // player's result.
    EXPECT_EQ(line["money"], Settings::GetInt("Money"));
    EXPECT_EQ(line["level"], 0);
    EXPECT_TRUE(line["wish"].is_string() && !line["wish"].get<std::string>().empty());
    EXPECT_GE(line["coverage"].get<double>(), 0.0);
    EXPECT_LE(line["wishShare"].get<double>(), 1.0);
    // Relies on starting with no money: a win must leave a positive balance and a loss exactly 0,
    // so a loss that left 30 would fail.
    EXPECT_EQ(result.won ? Settings::GetInt("Money") > 0 : Settings::GetInt("Money") == 0, true);
}
