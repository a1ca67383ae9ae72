/*
 * Tests the tab strip without the shop around it. The fixture builds tabs A, B and C, each tied to
 * its own list, and logs their clicks in order. A clicked tab takes the selected colour and raises
 * Clicked, on which the strip hides the lists of the other tabs. Disabling a tab locks its colour
 * and silences it, and switching to the enabled groups clicks the tabs that remain.
 */
#include "game/Velmora/GUI/ScreensFixture.h"

using namespace ScreensTests;
using ::testing::ElementsAre;
using Velmora::Presenter::GUI::DetailGroupsList;
using Velmora::Presenter::GUI::DetailsGroupItem;
using Velmora::Presenter::GUI::DetailsList;

namespace {

class ScreensTabs : public ScreensTest {
protected:
    // Builds one canvas with the strip and the three lists side by side. Each tab is given the
    // name of its list, LA to LC, and shares its group.
    void SetUp() override {
        ScreensTest::SetUp();
        AddObjects(
            R"([{"name": "Canvas", "rectTransform": {}, "components": [{"type": "Engine.Canvas"}], "children": [
            {"name": "Strip", "rectTransform": )" +
            std::string(Fill) + R"(, "components": [{"type": "Velmora.Presenter.GUI.DetailGroupsList"}],
             "children": [)" +
            Tab("A", "Backrest", "LA", 0) + "," + Tab("B", "Seat", "LB", 350) + "," +
            Tab("C", "Legs", "LC", 700) + "]}," + List("LA", "Backrest") + "," + List("LB", "Seat") + "," +
            List("LC", "Legs") + "]}]");
        strip = GetScene().Find("Canvas/Strip")->GetComponent<DetailGroupsList>();
        // The strip must have collected its tabs by now; with an empty group the loop would
        // subscribe nothing and the log would stay empty.
        for (const auto& tab : strip->Groups()) {
            tab->Clicked.Subscribe([this](DetailsGroupItem* clicked) { clicks.push_back(clicked->Name()); });
        }
    }
    DetailsGroupItem& TabNamed(const std::string& name) {
        return *GetScene().Find("Canvas/Strip/" + name)->GetComponent<DetailsGroupItem>();
    }
    Engine::Color ColorOf(const std::string& tab) {
        return TabNamed(tab).GetComponent<Engine::Image>()->color;
    }
    /// Tab colours as S (selected colour) or W (white), then the shown lists.
    std::string State() {
        // "WSW 010" means that B is selected and only LB is shown. A colour that is neither of the
        // two gives '?', so it can't pass for a valid state.
        std::string state;
        for (const char* tab : {"A", "B", "C"})
            state += ColorOf(tab) == Selected() ? 'S' : ColorOf(tab) == Engine::Color::White() ? 'W' : '?';
        state += ' ';
        for (const char* list : {"LA", "LB", "LC"})
            state += GetScene().Find(std::string("Canvas/") + list)->ActiveSelf() ? '1' : '0';
        return state;
    }
    DetailGroupsList* strip = nullptr;
    std::vector<std::string> clicks;
};

} // namespace

TEST_F(ScreensTabs, TheStripCollectsItsTabsInOrderAndATabClickShowsOnlyItsList) {
    ASSERT_EQ(strip->Groups().size(), 3u);
    EXPECT_EQ(strip->Groups()[2].Get(), &TabNamed("C"));
    EXPECT_EQ(State(), "WWW 111");
    Tap(TabNamed("B"));
    EXPECT_EQ(State(), "WSW 010");
    Tap(TabNamed("B")); // the selected tab again: its list stays, Clicked comes again
    EXPECT_EQ(State(), "WSW 010");
    EXPECT_THAT(clicks, ElementsAre("B", "B"));
    // This resets the tabs' colours only; the list of B stays shown.
    strip->ScaleDownAllGroups();
    EXPECT_EQ(State(), "WWW 010");
}

TEST_F(ScreensTabs, ADisabledTabIgnoresTapsKeepsItsColourAndClosesItsList) {
    Tap(TabNamed("A"));
    Engine::Log::ClearEntries();
    TabNamed("A").Disable();
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Info), 1u);
    EXPECT_TRUE(Engine::Log::Contains("Dis"));
    EXPECT_FALSE(TabNamed("A").IsEnabled());
    EXPECT_FALSE(GetScene().Find("Canvas/LA")->GetComponent<DetailsList>()->Available);
    EXPECT_TRUE(GetScene().Find("Canvas/LB")->GetComponent<DetailsList>()->Available);
    EXPECT_EQ(State(), "SWW 100"); // its list stays until another tab is clicked
    clicks.clear();
    Tap(TabNamed("A"));
    // Direct calls, not just taps, have to leave the colour of a closed tab alone.
    TabNamed("A").Unselect();
    strip->ScaleDownAllGroups();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(State(), "SWW 100");
    Tap(TabNamed("C"));
    // A is still locked in the selected colour while C is the tab really selected; the list of A
    // is hidden at last.
    EXPECT_EQ(State(), "SWS 001");
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Info), 1u); // clicks log nothing
}

TEST_F(ScreensTabs, SwitchingToEnabledGroupsClicksEachOpenTabInOrder) {
    Tap(TabNamed("A"));
    TabNamed("A").Disable();
    clicks.clear();
    strip->SwitchToEnabledGroup();
    // Every open tab is clicked, not just the first, so the last one, C, ends up with its list
    // shown.
    EXPECT_THAT(clicks, ElementsAre("B", "C"));
    EXPECT_EQ(State(), "SWS 001");
    EXPECT_TRUE(strip->HasEnabledGroup());

    TabNamed("B").Disable();
    TabNamed("C").Disable();
    EXPECT_FALSE(strip->HasEnabledGroup());
    clicks.clear();
    // With all the tabs closed there is nothing to click, and the list shown last stays.
    strip->SwitchToEnabledGroup();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(State(), "SSS 001");
}

TEST_F(ScreensTabs, DisablingAndEnablingTheStripLeavesOneHandlerPerTab) {
    strip->SetEnabled(false);
    strip->SetEnabled(true);
    for (const auto& tab : strip->Groups())
        EXPECT_EQ(tab->Clicked.Count(), 2u); // the strip's and the test's
    strip->SetEnabled(false);
    Tap(TabNamed("B"));
    // B still colours itself, which does not depend on the strip.
    EXPECT_EQ(State(), "WSW 111"); // nobody hides the other lists
}

TEST_F(ScreensTabs, AStripWithoutTabsWarnsAndHasNoEnabledGroup) {
    AddObjects(R"([{"name": "Empty", "components": [{"type": "Velmora.Presenter.GUI.DetailGroupsList"}]}])");
    auto* empty = GetScene().Find("Empty")->GetComponent<DetailGroupsList>();
    EXPECT_TRUE(
        Engine::Log::Contains("Velmora.Presenter.GUI.DetailGroupsList: There is no DetailsGroupItem."));
    EXPECT_FALSE(empty->HasEnabledGroup());
    // Has to return quietly with no tab to click.
    empty->SwitchToEnabledGroup();
}
