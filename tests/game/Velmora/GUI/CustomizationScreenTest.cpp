/*
 * Drives the chair shop by taps and checks the labels, colours, shown lists, chair model and
 * shared wallet that result. A tap on a tab decides which list is shown, a tap on a row makes the
 * pick and previews it on the chair, and a buy press pays for that pick. Where a test enters the
 * shop it has started the level first, because the lists take their rows then. A purchase closes
 * its tab and moves on to the tabs still open, so later steps depend on earlier ones.
 */
#include "game/Velmora/GUI/ScreensFixture.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Outline.h"

#include <climits>

using namespace ScreensTests;
using ::testing::ElementsAre;
using Velmora::Presenter::Detail;
using Velmora::Presenter::GUI::DetailListItem;
using Velmora::Presenter::GUI::DetailsGroupItem;
using Velmora::Systems::Economy;

namespace {

// Adds the steps of a purchase and a log of tab clicks to the shared screens fixture. The log
// stays empty until RecordTabClicks is called, so the clicks of the set-up can be kept out of it.
class ScreensShop : public ScreensTest {
protected:
    /// Picks the row of the named detail in the active tab's list and presses buy.
    void Buy(const std::string& detailName) {
        // No tab is opened here: the caller taps it first or relies on the switch that follows a
        // purchase.
        Tap(*RowOf(detailName));
        Tap(ShopObject("BuyButton"));
    }
    // A highlight has two parts that must agree: the colour of the row's first child and the
    // outline on its icon. If they differ, the calling test fails with the row's name; the
    // returned answer follows the colour alone. A missing outline counts as one that is switched
    // off.
    bool IsHighlighted(DetailListItem& row) {
        Engine::Color highlight = row.GetSceneObject().Child(0)->GetComponent<Engine::Image>()->color;
        Engine::Outline* outline = row.image->GetComponent<Engine::Outline>();
        EXPECT_EQ(highlight == Selected(), outline && outline->IsEnabled()) << row.Name();
        return highlight == Selected();
    }
    std::vector<std::string> TabClicks() {
        std::vector<std::string> clicks;
        for (auto& entry : tabClicks)
            clicks.push_back(entry);
        return clicks;
    }
    // Adds one more handler to every tab and never removes it, so call it once per test. Called
    // after EnterShop, it misses the start-up click.
    void RecordTabClicks() {
        for (const auto& tab : In<Velmora::Presenter::GUI::DetailGroupsList>("Tabs").Groups()) {
            tab->Clicked.Subscribe(
                [this](DetailsGroupItem* clicked) { tabClicks.push_back(clicked->Name()); });
        }
    }
    // Names of the clicked tabs, oldest first; nothing clears it between purchases.
    std::vector<std::string> tabClicks;
};

} // namespace

TEST_F(ScreensShop, TheStartUpTabIsClickedBeforeTheShopsFirstFrameAfterEveryListTookItsRows) {
    StartLevel(100);
    // The lists were shown while they were filled; the shop itself is hidden by the order stage.
    EXPECT_FALSE(ShopObject("").ActiveSelf());
    EXPECT_EQ(ShownLists(), (std::vector<std::string>{"ListBack", "ListSeat", "ListLegs"}));
    EXPECT_EQ(ListOf("ListBack").Items().size(), 3u);
    EXPECT_EQ(ListOf("ListSeat").Items().size(), 2u);
    EXPECT_EQ(ListOf("ListLegs").Items().size(), 2u);
    std::vector<std::string> backRows;
    for (const auto& row : ListOf("ListBack").Items())
        backRows.push_back(row->RelatedDetail()->Name());
    EXPECT_THAT(backRows, ElementsAre("BackA", "BackB", "BackC")); // in the order of the chair's details
    EXPECT_EQ(shop->ActiveGroupItem(), nullptr);
    EXPECT_EQ(BudgetLabel().text, "100$");

    // Only now does the start-up tab get its click. It is the seat tab, although the back tab
    // comes first in the strip.
    EnterShop();
    EXPECT_EQ(ShownLists(), std::vector<std::string>{"ListSeat"});
    EXPECT_EQ(shop->ActiveGroupItem(), &TabOf("TabSeat"));
    EXPECT_EQ(TabOf("TabSeat").GetComponent<Engine::Image>()->color, Selected());
    EXPECT_EQ(TabOf("TabBack").GetComponent<Engine::Image>()->color, Engine::Color::White());
    EXPECT_EQ(ListOf("ListBack").Items().size(), 3u); // hiding a list keeps its rows
}

TEST_F(ScreensShop, APickPreviewsTheDetailLabelsThePriceAndIsTheOnlyHighlightedRow) {
    StartLevel(100);
    EnterShop();
    std::vector<Detail*> selected;
    rootGUI->DetailSelected.Subscribe([&](Detail* detail) { selected.push_back(detail); });
    Tap(TabOf("TabBack"));
    // BackC is picked first so that the second pick has something to take back: highlight, preview
    // and price all have to move on to BackB.
    Tap(*RowOf("BackC"));
    Tap(*RowOf("BackB"));
    EXPECT_THAT(selected, ElementsAre(&DetailNamed("BackC"), &DetailNamed("BackB")));
    EXPECT_EQ(BuyLabel(), "-10$ Buy");
    EXPECT_TRUE(IsHighlighted(*RowOf("BackB")));
    EXPECT_FALSE(IsHighlighted(*RowOf("BackC")));
    EXPECT_FALSE(IsHighlighted(*RowOf("BackA")));
    EXPECT_TRUE(Object("Chair/Backrests/BackB").ActiveSelf()); // the chair shows the pick
    EXPECT_FALSE(Object("Chair/Backrests/BackA").ActiveSelf());
}

TEST_F(ScreensShop, APurchaseClosesItsGroupAndClicksEveryOpenTabSoTheLastOneEndsSelected) {
    StartLevel(100);
    EnterShop();
    Tap(TabOf("TabBack"));
    Tap(*RowOf("BackB"));
    RecordTabClicks();
    // Cleared here so that the count of info entries below covers the purchase alone.
    Engine::Log::ClearEntries();
    Tap(ShopObject("BuyButton"));

    EXPECT_THAT(buyPresses, ElementsAre(10));
    // The back tab is closed before the switch, so it gets no click. The seat tab is clicked and
    // then the legs tab, and the last click decides which list stays shown.
    EXPECT_THAT(TabClicks(), ElementsAre("TabSeat", "TabLegs"));
    EXPECT_EQ(shop->ActiveGroupItem(), &TabOf("TabLegs"));
    EXPECT_EQ(ShownLists(), std::vector<std::string>{"ListLegs"});
    EXPECT_EQ(TabOf("TabSeat").GetComponent<Engine::Image>()->color, Engine::Color::White());
    EXPECT_FALSE(TabOf("TabBack").IsEnabled());
    // The closed tab keeps the selected colour it had when it was bought, so two tabs now show
    // that colour. The seat tab, still open, went back to white when the legs tab was clicked.
    EXPECT_EQ(TabOf("TabBack").GetComponent<Engine::Image>()->color, Selected());
    EXPECT_FALSE(ListOf("ListBack").Available);
    EXPECT_TRUE(DetailNamed("BackB").Purchased());
    EXPECT_FALSE(IsHighlighted(*RowOf("BackB")));
    EXPECT_EQ(shop->SelectedDetailItem(), nullptr);
    EXPECT_EQ(Economy::Instance().Balance(), 90);
    EXPECT_EQ(BudgetLabel().text, "90$");
    // With the pick gone the label has no price to show.
    EXPECT_EQ(BuyLabel(), "Buy");
    EXPECT_TRUE(In<Engine::ParticleSystem>("Vfx").IsPlaying());
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Info), 1u);
    EXPECT_TRUE(Engine::Log::Contains("Dis"));
    EXPECT_TRUE(Object("Chair/Backrests/BackB").ActiveSelf()); // the bought detail stays on the chair
}

TEST_F(ScreensShop, ABoughtGroupsTabStaysClosedToTapsAndToLaterSwitches) {
    StartLevel(100);
    EnterShop();
    Buy("SeatB"); // the start-up tab's group
    ASSERT_EQ(shop->ActiveGroupItem(), &TabOf("TabLegs"));
    RecordTabClicks();
    // The closed tab raises no Clicked at all, so neither the strip nor the shop hears of the tap
    // and the legs list stays.
    Tap(TabOf("TabSeat"));
    EXPECT_TRUE(TabClicks().empty());
    EXPECT_EQ(ShownLists(), std::vector<std::string>{"ListLegs"});
    EXPECT_EQ(shop->ActiveGroupItem(), &TabOf("TabLegs"));
    EXPECT_EQ(TabOf("TabSeat").GetComponent<Engine::Image>()->color, Selected());

    // The back tab is the only one still open after this purchase, so the log holds a single
    // click.
    Buy("LegsB");
    EXPECT_THAT(TabClicks(), ElementsAre("TabBack"));
    EXPECT_FALSE(TabOf("TabSeat").IsEnabled());
    EXPECT_EQ(TabOf("TabSeat").GetComponent<Engine::Image>()->color, Selected()); // its colour is locked
}

TEST_F(ScreensShop, TheWinAnswerAndTheCheapestPriceFollowTheOpenTabs) {
    StartLevel(100);
    EnterShop();
    // One purchase and the state expected after it; a null name checks the state before anything
    // is bought.
    struct Step {
        const char* buy;
        int openTabs;
        bool win;
        int minPrice;
    };
    // The cheapest row of an open list counts even when it is the chair's own (disabled) one.
    const Step steps[] = {
        {nullptr, 3, false, 5}, {"SeatB", 2, false, 5}, {"LegsB", 1, true, 10}, {"BackB", 0, true, INT_MAX}};
    // The order of the steps matters, since each purchase relies on the tab the previous one
    // switched to: legs after SeatB, back after LegsB. The win answer is already true while the
    // back tab is open. With no open list left the cheapest price stays at INT_MAX, so nothing can
    // look affordable.
    for (const Step& step : steps) {
        if (step.buy) Buy(step.buy);
        int open = 0;
        for (const char* tab : {"TabBack", "TabSeat", "TabLegs"})
            open += TabOf(tab).IsEnabled();
        EXPECT_EQ(open, step.openTabs) << (step.buy ? step.buy : "start");
        EXPECT_EQ(shop->AllGroupsExceptPillowsDisabled(), step.win) << (step.buy ? step.buy : "start");
        EXPECT_EQ(shop->MinItemPrice(), step.minPrice) << (step.buy ? step.buy : "start");
    }
    EXPECT_FALSE(In<Velmora::Presenter::GUI::DetailGroupsList>("Tabs").HasEnabledGroup());
    EXPECT_EQ(shop->ActiveGroupItem(), nullptr); // no tab was left to switch to
    // The three prices are 25, 40 and 10, so 100 - 75 leaves 25.
    EXPECT_EQ(Economy::Instance().Balance(), 25);
}

TEST_F(ScreensShop, ABalanceEqualToThePriceBuysAndTheLabelShowsZeroDollars) {
    // LegsB costs 40, the whole balance, so the price check has to accept equality.
    StartLevel(40);
    EnterShop();
    Tap(TabOf("TabLegs"));
    Buy("LegsB");
    EXPECT_TRUE(DetailNamed("LegsB").Purchased());
    EXPECT_EQ(Economy::Instance().Balance(), 0);
    EXPECT_EQ(BudgetLabel().text, "0$");
}

TEST_F(ScreensShop, AShortBalanceBlinksTheBudgetAndChangesNothingElse) {
    // SeatB costs 25, so the balance is one dollar short.
    StartLevel(24);
    EnterShop();
    // Taken before the press, because the blink also shakes the label away from this place.
    Engine::Vector3 rest = In<Velmora::Component::TotalBudgetText>("Budget").GetTransform().LocalPosition();
    Buy("SeatB");
    // The press is still reported with its price; it is the payment that is refused. The pick
    // therefore survives, along with the open tab and its list.
    EXPECT_THAT(buyPresses, ElementsAre(25));
    EXPECT_TRUE(TabOf("TabSeat").IsEnabled());
    EXPECT_TRUE(ListOf("ListSeat").Available);
    EXPECT_FALSE(DetailNamed("SeatB").Purchased());
    EXPECT_EQ(shop->SelectedDetailItem(), RowOf("SeatB"));
    EXPECT_EQ(shop->ActiveGroupItem(), &TabOf("TabSeat"));
    EXPECT_EQ(BuyLabel(), "Buy");
    EXPECT_EQ(Economy::Instance().Balance(), 24);
    EXPECT_EQ(BudgetLabel().text, "24$");
    EXPECT_FALSE(In<Engine::ParticleSystem>("Vfx").IsPlaying());

    Frame(0.05); // half way to red in the first loop
    // White and red both have a full red channel, so the way to red shows only in the falling
    // green.
    EXPECT_EQ(BudgetLabel().color.r, 1.0f);
    EXPECT_LT(BudgetLabel().color.g, 0.9f);
    // Thirty frames of 0.02 add 0.6 seconds to the 0.05 already run, which has to be enough for
    // the whole blink.
    for (int i = 0; i < 30; ++i)
        Frame(0.02);
    EXPECT_EQ(BudgetLabel().color, Engine::Color::White()); // four loops end where they started
    EXPECT_EQ(In<Velmora::Component::TotalBudgetText>("Budget").GetTransform().LocalPosition(), rest);
}

TEST_F(ScreensShop, ASecondShortPressCompletesTheRunningBlinkFirst) {
    StartLevel(24);
    EnterShop();
    Engine::Transform& label = In<Velmora::Component::TotalBudgetText>("Budget").GetTransform();
    Engine::Vector3 rest = label.LocalPosition();
    Buy("SeatB");
    Frame(0.05);
    Frame(0.03);
    // Both checks make sure that the blink is under way in colour and in place; otherwise there
    // would be nothing for the second press to complete.
    ASSERT_NE(BudgetLabel().color, Engine::Color::White());
    ASSERT_NE(label.LocalPosition(), rest);

    shop->NotEnoughMoneyNotification(); // what the buyer does on the second press
    // No frame runs after the call, so the call itself has to put colour and place back. The new
    // blink then starts from white and from the resting place, not from wherever the first one had
    // got to.
    EXPECT_EQ(BudgetLabel().color, Engine::Color::White());
    EXPECT_EQ(label.LocalPosition(), rest);
    EXPECT_EQ(Engine::Tweens::ActiveCount(), 2u); // only the new blink's colour and shake
    for (int i = 0; i < 30; ++i)
        Frame(0.02);
    EXPECT_EQ(BudgetLabel().color, Engine::Color::White());
    EXPECT_EQ(label.LocalPosition(), rest);
}

TEST_F(ScreensShop, SwitchingTabsOrLeavingTakesBackAnUnboughtPreview) {
    StartLevel(100);
    EnterShop();
    Tap(TabOf("TabBack"));
    Tap(*RowOf("BackC"));
    ASSERT_TRUE(Object("Chair/Backrests/BackC").ActiveSelf());
    // Changing tabs without buying puts BackA, the detail worn before, back on the chair.
    Tap(TabOf("TabLegs"));
    EXPECT_TRUE(Object("Chair/Backrests/BackA").ActiveSelf());
    EXPECT_FALSE(Object("Chair/Backrests/BackC").ActiveSelf());
    EXPECT_FALSE(IsHighlighted(*RowOf("BackC")));
    // The pick stays with its tab: a buy press now buys nothing of another group.
    EXPECT_EQ(shop->SelectedDetailItem(), nullptr);
    EXPECT_EQ(BuyLabel(), "Buy");
    Tap(ShopObject("BuyButton"));
    EXPECT_TRUE(buyPresses.empty());
    EXPECT_TRUE(TabOf("TabLegs").IsEnabled());

    int completed = 0;
    rootGUI->StageCompleted.Subscribe([&] { ++completed; });
    // Leaving by the next button has to undo a preview just as a tab switch does: LegsB was picked
    // but not paid for, so LegsA returns.
    Tap(*RowOf("LegsB"));
    ASSERT_TRUE(Object("Chair/Legs/LegsB").ActiveSelf());
    Tap(ShopObject("NextButton"));
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(Object("Chair/Legs/LegsA").ActiveSelf());
    EXPECT_FALSE(Object("Chair/Legs/LegsB").ActiveSelf());
}

TEST_F(ScreensShop, ABuyPressWithoutAPickDoesNothing) {
    StartLevel(100);
    EnterShop();
    // A marker text, so that any rewrite of the label shows up, even one back to the plain "Buy".
    ShopObject("BuyButton/Label").GetComponent<Engine::Text>()->text = "untouched";
    Tap(ShopObject("BuyButton"));
    EXPECT_TRUE(buyPresses.empty());
    EXPECT_EQ(BuyLabel(), "untouched");
    EXPECT_TRUE(TabOf("TabSeat").IsEnabled());
}

TEST_F(ScreensShop, HidingTheShopRemovesEveryHandlerItAddedAndShowingAddsEachOnce) {
    StartLevel(100);
    auto& wallet = Economy::Instance();
    // Handler counts in a fixed order: the wallet, the buy button, the three lists, then the three
    // tabs.
    auto counts = [&] {
        std::vector<size_t> result{wallet.BalanceUpdated.Count(),
                                   In<Engine::Button>("BuyButton").onClick.RuntimeCount()};
        for (const char* list : {"ListBack", "ListSeat", "ListLegs"})
            result.push_back(ListOf(list).Clicked.Count());
        for (const char* tab : {"TabBack", "TabSeat", "TabLegs"})
            result.push_back(TabOf(tab).Clicked.Count());
        return result;
    };
    EXPECT_THAT(counts(), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0)); // the order stage hid the shop
    EnterShop();
    EXPECT_THAT(counts(), ElementsAre(1, 1, 1, 1, 1, 2, 2, 2)); // each tab: the strip and the shop
    rootGUI->SwitchTo(GUI::Painting);
    rootGUI->SwitchTo(GUI::Shopping);
    // The second switch goes to the stage already shown and must not subscribe again.
    rootGUI->SwitchTo(GUI::Shopping);
    EXPECT_THAT(counts(), ElementsAre(1, 1, 1, 1, 1, 2, 2, 2));
    rootGUI->SwitchTo(GUI::Final);
    EXPECT_THAT(counts(), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0));
    // The balance drops to 70, but no handler is left to pass it on, so the label keeps its old
    // text.
    wallet.ApplyChangeToBalance(-30);
    EXPECT_EQ(BudgetLabel().text, "100$");
}

TEST_F(ScreensShop, TheBudgetLabelShowsItsTextWithTheDollarSign) {
    StartLevel(120);
    EXPECT_EQ(BudgetLabel().text, "120$");
    // The text is not read as a number; the sign is simply put after whatever is given.
    In<Velmora::Component::TotalBudgetText>("Budget").SetText("abc");
    EXPECT_EQ(BudgetLabel().text, "abc$");
}

TEST_F(ScreensShop, AShopWithoutListsOrReferencesWarnsAndOffersNothing) {
    AddObjects(
        R"([{"name": "Bare", "components": [{"type": "Velmora.Presenter.GUI.CustomizationGUIPresenter"}]}])");
    auto* bare = Object("Bare").GetComponent<Velmora::Presenter::GUI::CustomizationGUIPresenter>();
    Frame();
    EXPECT_TRUE(
        Engine::Log::Contains("Velmora.Presenter.GUI.CustomizationGUIPresenter: There is no DetailsList."));
    EXPECT_TRUE(
        Engine::Log::Contains("'Bare' has no totalBudget, buyButton, groupList, initActiveGroupItem set"));
    EXPECT_EQ(bare->GUI(), GUI::Shopping);
    EXPECT_EQ(bare->MinItemPrice(), INT_MAX);
    // These calls have no label, button, tab or pick to work on; getting past them is the check.
    bare->UpdateTotalBudget();
    bare->NotEnoughMoneyNotification();
    bare->OnNextStageButtonPressed();
    // Hiding has to work without the references too, and must leave no handler on the shared
    // wallet, which outlives this presenter.
    Object("Bare").SetActive(false);
    EXPECT_EQ(Economy::Instance().BalanceUpdated.Count(), 0u);
}
