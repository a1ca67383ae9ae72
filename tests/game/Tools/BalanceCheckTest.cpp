// The balance check: its play-out of small shops, and the shipped content passing it.
#include "Tools/BalanceCheck.h"
#include "support/ContentFolder.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/Assets.h"
#include "engine/data/ContentValidator.h"
#include "engine/services/Log.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

using Tools::BalanceCheck;

namespace {

/// Six groups; each group one initial detail priced `initial` and the buyable prices given.
BalanceCheck::Shop MakeShop(int initial, const std::array<std::vector<int>, 6>& buyable, size_t groups = 6) {
    BalanceCheck::Shop shop;
    shop.chair = "Test";
    shop.groups.resize(groups);
    for (size_t g = 0; g < groups; ++g) {
        shop.groups[g].push_back({"Initial" + std::to_string(g), initial, true});
        for (int price : buyable[g])
            shop.groups[g].push_back({std::string("G").append(std::to_string(g)) + "P" + std::to_string(price), price, false});
    }
    return shop;
}

} // namespace

TEST(BalanceCheckPlays, CountEveryOrderAndChoiceAndEndWhereTheShopEnds) {
    struct Case {
        const char* what;
        int initial;
        std::array<std::vector<int>, 6> buyable;
        int budget;
        int cheapestWin;
        uint64_t plays, wins;
    };
    const Case cases[] = {
        // Five groups at 10 and a sixth out of reach: 5! orders of five purchases, all winning.
        {"every order wins", 0, {{{10}, {10}, {10}, {10}, {10}, {100}}}, 50, 50, 120, 120},
        // One short: no order buys five groups.
        {"one short", 0, {{{10}, {10}, {10}, {10}, {10}, {100}}}, 49, 50, 120, 0},
        // Initial details at 5: the money left never falls below them, so all six groups are bought.
        {"all six", 5, {{{10}, {10}, {10}, {10}, {10}, {10}}}, 65, 50, 720, 720},
        // Four purchases of 25 spend everything: the shop ends with four groups bought.
        {"the money runs out", 20, {{{25}, {25}, {25}, {25}, {25}, {25}}}, 100, 125, 6 * 5 * 4 * 3, 0},
        // A dear pick leaves too little: bought first or second it ends the shop after two groups.
        {"the dear pick loses", 0, {{{10, 40}, {10}, {10}, {10}, {10}, {}}}, 50, 50, 120 + 4 + 4, 120},
    };
    for (const Case& c : cases) {
        BalanceCheck::Pair pair = BalanceCheck::Evaluate(MakeShop(c.initial, c.buyable), c.budget);
        EXPECT_EQ(pair.cheapestWinCost, c.cheapestWin) << c.what;
        EXPECT_EQ(pair.plays, c.plays) << c.what;
        EXPECT_EQ(pair.wins, c.wins) << c.what;
        EXPECT_EQ(pair.cheapestWinSet.size(), 5u) << c.what;
    }
}

TEST(BalanceCheckPlays, TheWinNeedsEveryGroupOfTheShopButOne) {
    // A shop of five tabs is won with four purchases, whatever the chair has beyond them.
    BalanceCheck::Pair five =
        BalanceCheck::Evaluate(MakeShop(0, {{{10}, {10}, {10}, {10}, {10}, {10}}}, 5), 40);
    EXPECT_EQ(five.cheapestWinCost, 40);
    EXPECT_EQ(five.cheapestWinSet.size(), 4u);
    EXPECT_EQ(five.plays, 120u); // four purchases of five groups, in any order
    EXPECT_EQ(five.wins, 120u);
    EXPECT_FALSE(five.ChoicesMatter());
    BalanceCheck::Pair six = BalanceCheck::Evaluate(MakeShop(0, {{{10}, {10}, {10}, {10}, {10}, {10}}}), 40);
    EXPECT_EQ(six.wins, 0u);

    // The last line names the pairs that fail.
    BalanceCheck::Report report;
    report.pairs = {five, six};
    report.pairs[1].budget = 100;
    report.pairs[1].chair = "Stool";
    report.problems = {"x"};
    BalanceCheck::Pair good =
        BalanceCheck::Evaluate(MakeShop(0, {{{10, 30}, {10}, {10}, {10}, {10}, {10}}}), 50);
    ASSERT_TRUE(good.Winnable() && good.ChoicesMatter());
    report.pairs.push_back(good);
    EXPECT_EQ(report.Summary(),
              "balance fails: 3 pair(s) of chair and budget, 2 failing: Test on 40, Stool on 100");
}

TEST(BalanceCheckPlays, AChairWithFewerThanFiveBuyableGroupsHasNoWinningSet) {
    BalanceCheck::Pair pair = BalanceCheck::Evaluate(MakeShop(0, {{{10}, {10}, {10}, {10}, {}, {}}}), 1000);
    EXPECT_EQ(pair.cheapestWinCost, -1);
    EXPECT_TRUE(pair.cheapestWinSet.empty());
    EXPECT_FALSE(pair.Winnable());
    EXPECT_EQ(pair.plays, 24u);
}

namespace {

using ShippedBalance = GameTests::ShippedContentTest;

} // namespace

TEST_F(ShippedBalance, EveryChairCanBeWonOnEveryBudgetAndChoicesMatter) {
    BalanceCheck::Report report = BalanceCheck::CheckShippedContent();
    EXPECT_TRUE(report.Passes()) << ::testing::PrintToString(report.problems) << "\n" << report.Table();
    EXPECT_GE(report.pairs.size(), 6u * 2u);
    // A tight level and a generous one: the smallest budget wins less often than the largest.
    std::map<int, double> shareByBudget;
    for (const BalanceCheck::Pair& pair : report.pairs)
        shareByBudget[pair.budget] += pair.WinShare();
    ASSERT_GE(shareByBudget.size(), 2u);
    EXPECT_LT(shareByBudget.begin()->second, shareByBudget.rbegin()->second);
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Error), 0u);
}

TEST(ShopOfTheScreens, AShopWithoutTheSidesTabIsReportedAndCheckedAsTheFiveTabShopItIs) {
    // The shipped content with the backrest sides' tab and list taken out of the level screens.
    EngineTests::ContentFolder folder;
    std::filesystem::copy(std::string(VELMORA_SOURCE_DIR) + "/content", folder.Root(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path screens = std::filesystem::path(folder.Root()) / BalanceCheck::LevelScreens;
    nlohmann::json gui = nlohmann::json::parse(std::ifstream(screens));
    int removed = 0;
    std::function<void(nlohmann::json&)> prune = [&](nlohmann::json& object) {
        if (!object.contains("children")) return;
        auto& children = object["children"];
        for (auto it = children.begin(); it != children.end();) {
            const std::string name = it->value("name", "");
            if (name == "TabBackrestSide" || name == "ListBackrestSide") {
                it = children.erase(it);
                ++removed;
            } else {
                prune(*it);
                ++it;
            }
        }
    };
    for (auto& object : gui["objects"])
        prune(object);
    ASSERT_EQ(removed, 2);
    std::ofstream(screens) << gui.dump(2);
    Engine::Assets::Clear();
    Engine::Log::SetEcho(false);

    std::vector<std::string> problems = Engine::ContentValidator::ValidateAll();
    EXPECT_THAT(problems, ::testing::Contains(
                              ::testing::AllOf(::testing::HasSubstr(BalanceCheck::LevelScreens),
                                               ::testing::HasSubstr("no tab for the group(s) BackrestSide"),
                                               ::testing::HasSubstr("templates/chairs/Chair1.json"))))
        << ::testing::PrintToString(problems);

    // Five tabs, won with four purchases: on the largest budget whatever is bought wins.
    BalanceCheck::Report report = BalanceCheck::CheckShippedContent();
    EXPECT_FALSE(report.Passes());
    ASSERT_FALSE(report.pairs.empty());
    for (const BalanceCheck::Pair& pair : report.pairs)
        EXPECT_EQ(pair.cheapestWinSet.size(), 4u) << pair.chair << " on " << pair.budget;
    EXPECT_THAT(report.Summary(),
                ::testing::AllOf(::testing::StartsWith("balance fails: "), ::testing::HasSubstr("failing: "),
                                 ::testing::HasSubstr(" on 250")));
    Engine::Assets::Clear();
}
