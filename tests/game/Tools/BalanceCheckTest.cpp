// The balance check: its play-out of small shops, and the shipped content passing it.
#include "Tools/BalanceCheck.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/Assets.h"
#include "engine/services/Log.h"

#include <gtest/gtest.h>
#include <map>

using Tools::BalanceCheck;

namespace {

/// Six groups; each group one initial detail priced `initial` and the buyable prices given.
BalanceCheck::Shop MakeShop(int initial, const std::array<std::vector<int>, 6>& buyable) {
    BalanceCheck::Shop shop;
    shop.chair = "Test";
    for (int g = 0; g < 6; ++g) {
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
