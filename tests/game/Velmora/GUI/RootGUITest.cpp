/*
 * Drives the screen switcher and compares which screens are active, which stage each one reports
 * and which events are passed on. Four tests take the whole level from the fixture, where
 * BuildLevel() only creates it and StartLevel() also runs the first frame, so that the order
 * screen is up. The last two add a small object tree of their own and leave the fixture's pointers
 * null.
 */
#include "game/Velmora/GUI/ScreensFixture.h"

using namespace ScreensTests;
using ::testing::ElementsAre;
using Velmora::Presenter::Detail;
using Velmora::Presenter::GUI::AGUIPresenter;
using Velmora::Presenter::GUI::FinalGUIPresenter;
using Velmora::Presenter::GUI::OrderReceivingGUIPresenter;
using Velmora::Presenter::GUI::RootGUI;

namespace {

class ScreensRootGUI : public ScreensTest {
protected:
    /// The screens shown, by name.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        // The names are tried in this order, so an expected list has to follow it too.
        for (const char* name : {"Order", "Shop", "Painting", "Final"}) {
            if (Object(std::string("Canvas/GUI/") + name).ActiveSelf()) shown.push_back(name);
        }
        return shown;
    }
};

} // namespace

TEST_F(ScreensRootGUI, EveryScreenIsCreatedWithItsStageBeforeTheFirstSwitch) {
    BuildLevel(100);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Order", "Shop", "Painting", "Final"}));
    EXPECT_EQ(shop->GUI(), GUI::Shopping); // authored inactive
    EXPECT_EQ(order->GUI(), GUI::OrderReceiving);
    EXPECT_EQ(painting->GUI(), GUI::Painting);
    EXPECT_EQ(rootGUI->FinalPresenter->GUI(), GUI::Final);
    Frame(); // the first stage begins
    EXPECT_EQ(Shown(), std::vector<std::string>{"Order"});
}

TEST_F(ScreensRootGUI, SwitchToShowsExactlyTheScreenOfTheStage) {
    StartLevel(100);
    struct Case {
        GUI gui;
        std::vector<std::string> shown;
    };
    // The cases run in a row on one level, each from the screen the last one left: the second
    // Shopping must keep the shop on, None must hide everything, and the order screen must come
    // back from an empty canvas.
    const Case cases[] = {
        {GUI::Shopping, {"Shop"}}, {GUI::Shopping, {"Shop"}}, {GUI::Painting, {"Painting"}},
        {GUI::Final, {"Final"}},   {GUI::None, {}},           {GUI::OrderReceiving, {"Order"}}};
    for (const Case& c : cases) {
        rootGUI->SwitchTo(c.gui);
        EXPECT_EQ(Shown(), c.shown) << static_cast<int>(c.gui);
    }
}

TEST_F(ScreensRootGUI, EachCompletionRaisesStageCompletedOnceAlsoAfterReEnabling) {
    StartLevel(100);
    int completed = 0;
    rootGUI->StageCompleted.Subscribe([&] { ++completed; });
    for (int round = 0; round < 2; ++round) {
        rootGUI->SwitchTo(GUI::OrderReceiving);
        Frame();
        Tap(Object("Canvas/GUI/Order/Confirm"));
        // Round 0 counts 1, 2, 3 and round 1 counts 4, 5, 6. A second subscription left by the
        // re-enabling would already give 5 here in round 1.
        EXPECT_EQ(completed, 1 + 3 * round);
        rootGUI->SwitchTo(GUI::Shopping);
        Frame();
        Tap(Object("Canvas/GUI/Shop/NextButton"));
        EXPECT_EQ(completed, 2 + 3 * round);
        rootGUI->SwitchTo(GUI::Painting);
        Frame();
        Tap(Object("Canvas/GUI/Painting/NextStage"));
        EXPECT_EQ(completed, 3 + 3 * round);
        rootGUI->SetEnabled(false);
        rootGUI->SetEnabled(true);
    }
    // With the switcher off, the completions are raised directly, not by taps, and the count must
    // stay at 6.
    rootGUI->SetEnabled(false);
    order->OnNextStageButtonPressed();
    shop->OnNextStageButtonPressed();
    painting->NextStage.Raise();
    EXPECT_EQ(completed, 6);
    // The fixture listens to the switcher's event, not the shop's, so zero means that the switcher
    // has let go of the shop.
    EXPECT_EQ(shop->DetailSelected.Count(), 0u);
}

TEST_F(ScreensRootGUI, DetailSelectedCarriesTheVeryDetailThatTheShopRaised) {
    StartLevel(100);
    // The fixture's own subscriber gets the event too, so LegsB is also picked on the chair.
    std::vector<Detail*> forwarded;
    rootGUI->DetailSelected.Subscribe([&](Detail* detail) { forwarded.push_back(detail); });
    Detail* legs = &DetailNamed("LegsB");
    shop->DetailSelected.Raise(legs);
    EXPECT_THAT(forwarded, ElementsAre(legs));
}

TEST_F(ScreensRootGUI, UnsetScreensAreWarnedAboutAndTheOthersStillSwitch) {
    // Two of the four references are left out and both screens are authored inactive, so finding
    // them active below shows that the gaps do not stop the others from being created.
    AddObjects(R"([{"name": "GUI", "components": [{"type": "Velmora.Presenter.GUI.RootGUI", "fields": {
        "OrderReceivingPresenter": {"ref": "order"}, "FinalPresenter": {"ref": "final"}}}], "children": [
      {"id": "order", "name": "Order", "active": false, "components": [{"type": "Velmora.Presenter.GUI.OrderReceivingGUIPresenter"}]},
      {"id": "final", "name": "Final", "active": false, "components": [{"type": "Velmora.Presenter.GUI.FinalGUIPresenter"}]}]}])");
    EXPECT_TRUE(Engine::Log::Contains("Velmora.Presenter.GUI.RootGUI: There is no some of the presenters."));
    EXPECT_TRUE(Object("GUI/Order").ActiveSelf());
    EXPECT_TRUE(Object("GUI/Final").ActiveSelf());
    auto* gui = Object("GUI").GetComponent<RootGUI>();
    gui->SwitchTo(GUI::Final);
    EXPECT_FALSE(Object("GUI/Order").ActiveSelf());
    EXPECT_TRUE(Object("GUI/Final").ActiveSelf());
    gui->FillDetailsList({});
    EXPECT_TRUE(Engine::Log::Contains("Velmora.Presenter.GUI.RootGUI: There is no ShoppingPresenter"));
}

TEST_F(ScreensRootGUI, TheSimpleScreensKnowTheirStageOnceCreated) {
    // No switcher is in this tree, so nothing turns Order on before SetActive() does.
    AddObjects(
        R"([{"name": "Order", "active": false, "components": [{"type": "Velmora.Presenter.GUI.OrderReceivingGUIPresenter"}]},
                   {"name": "Final", "components": [{"type": "Velmora.Presenter.GUI.FinalGUIPresenter"}]}])");
    auto* orderScreen = Object("Order").GetComponent<OrderReceivingGUIPresenter>();
    EXPECT_EQ(orderScreen->GUI(), GUI::None); // never shown: not created yet
    Object("Order").SetActive(true);
    EXPECT_EQ(orderScreen->GUI(), GUI::OrderReceiving);
    EXPECT_EQ(Object("Final").GetComponent<FinalGUIPresenter>()->GUI(), GUI::Final);
    orderScreen->OnNextStageButtonPressed(); // nobody listens: nothing happens
    EXPECT_EQ(Engine::Log::Entries().size(), 0u);
}
