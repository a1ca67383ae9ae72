// The chair levels of the shipped content played from scripts, from the menu to the verdict:
// take the order, buy details (in the losing run until the money left buys nothing more, so the
// shop gives way to painting by itself), spray, finish, and wait for the level manager's verdict.
#include "Template/CanvasControl.h"
#include "Template/EventData.h"
#include "Template/LevelManager.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/CameraControlEventData.h"
#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/DetailListItem.h"
#include "Velmora/Presenter/GUI/ShopRowLook.h"
#include "Velmora/Presenter/LocationHelperObjectsHolder.h"
#include "Velmora/Systems/BudgetProvider.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "Velmora/Systems/Economy.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/SceneCatalog.h"
#include "engine/paint/PaintSphere.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <gmock/gmock.h>

using namespace Engine;
using Json = nlohmann::json;

namespace {

class ChairLevelScenario : public GameTests::ShippedGameTest {
protected:
    /// The inspect entries of the trace for one path, in order.
    static std::vector<Json> Inspected(const Trace& trace, const std::string& path) {
        std::vector<Json> found;
        for (const Json& entry : trace.OfKind("inspect"))
            if (entry["path"] == path) found.push_back(entry);
        return found;
    }
    /// The text of the label at a path of the running scene.
    std::string LabelAt(const std::string& path) const {
        Engine::SceneObject* object = runtime->ActiveScene().Find(path);
        auto* text = object ? object->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text : "<no text at " + path + ">";
    }
    /// The names of the sounds in the trace, in order.
    static std::vector<std::string> Sounds(const Trace& trace) {
        std::vector<std::string> names;
        for (const Json& entry : trace.OfKind("sound"))
            names.push_back(entry["name"].get<std::string>() + (entry.value("loop", false) ? " (loop)" : ""));
        return names;
    }
    static int CountOf(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    /// The text of the first Engine.Text in an inspect entry.
    static std::string TextOf(const Json& entry) {
        for (const Json& component : entry["components"])
            if (component["type"] == "Engine.Text") return component["fields"]["text"];
        return "";
    }
};

} // namespace

/// Each chair level with the same draws (seed 1): the same chair and budget in another location.
class EveryChairLevel : public ChairLevelScenario, public ::testing::WithParamInterface<std::string> {};

INSTANTIATE_TEST_SUITE_P(Levels, EveryChairLevel,
                         ::testing::Values("ChairLevel1", "ChairLevel2", "ChairLevel3", "ChairLevel4",
                                           "ChairLevel5", "ChairLevel6"));

TEST_P(EveryChairLevel, OrderShopPaintAndVerdict) {
    Random::Seed(1);
    Settings::SetInt("NumLevel", 7);
    runtime->LoadScene(GetParam());
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace);
    ASSERT_TRUE(runner.LoadFile(std::string(VELMORA_SOURCE_DIR) + "/tests/e2e/scripts/chair_level1.script"));
    ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());

    // The menu's start button started the level: the start event comes first, then one verdict.
    std::vector<std::string> statuses;
    double verdictAt = -1.0;
    for (const Json& entry : trace.OfKind("analytics")) {
        statuses.push_back(entry["status"]);
        if (entry["status"] != "start") verdictAt = entry["time"];
    }
    ASSERT_EQ(statuses.size(), 2u) << ::testing::PrintToString(statuses);
    EXPECT_EQ(statuses[0], "start");

    // The order screen was up after the start; the shop showed the drawn budget, and 95$ after
    // 0 + 25 + 20.
    ASSERT_EQ(Inspected(trace, "GUI/Screens/OrderScreen").size(), 1u);
    EXPECT_TRUE(Inspected(trace, "GUI/Screens/OrderScreen")[0]["activeInHierarchy"].get<bool>());
    auto budgets = Inspected(trace, "GUI/Screens/ShopScreen/Budget");
    ASSERT_EQ(budgets.size(), 2u);
    EXPECT_EQ(TextOf(budgets[0]), "140$");
    EXPECT_EQ(TextOf(budgets[1]), "95$");

    // The fourth purchase left 15$, less than any detail still offered: without the shop's next
    // button the painting screen came up and the spray can with it.
    auto shop = Inspected(trace, "GUI/Screens/ShopScreen");
    auto painting = Inspected(trace, "GUI/Screens/PaintingScreen");
    auto can = Inspected(trace, "SprayRig/Spraycan");
    ASSERT_EQ(shop.size(), 1u);
    ASSERT_EQ(painting.size(), 1u);
    ASSERT_EQ(can.size(), 1u);
    EXPECT_FALSE(shop[0]["activeInHierarchy"].get<bool>());
    EXPECT_TRUE(painting[0]["activeInHierarchy"].get<bool>());
    EXPECT_TRUE(can[0]["activeInHierarchy"].get<bool>());

    // The spraying filled some of the progress bar.
    auto fill = Inspected(trace, "GUI/Screens/PaintingScreen/ProgressBar/Fill");
    ASSERT_EQ(fill.size(), 1u);
    float filled = fill[0]["components"][0]["fields"]["scale"][0];
    EXPECT_GT(filled, 0.0f);
    EXPECT_LE(filled, 1.0f);

    // The final screen and the table came back with the painting's next-stage button.
    ASSERT_EQ(Inspected(trace, "GUI/Screens/FinalScreen").size(), 1u);
    EXPECT_TRUE(Inspected(trace, "GUI/Screens/FinalScreen")[0]["activeInHierarchy"].get<bool>());
    ASSERT_EQ(Inspected(trace, "Location/Table").size(), 1u);
    EXPECT_TRUE(Inspected(trace, "Location/Table")[0]["activeInHierarchy"].get<bool>());

    // Four groups bought, two (Seat, Armrest) left: more than one tab still enabled is a loss.
    EXPECT_EQ(statuses[1], "fail");
    EXPECT_EQ(Velmora::Systems::Economy::Instance().Balance(), 15);
    auto* chair = Velmora::Systems::BuildingUnitProvider::ProvidedUnit().Get();
    ASSERT_TRUE(chair);
    int purchased = 0, spent = 0;
    for (const auto& detail : chair->AllDetails()) {
        if (detail && detail->Purchased()) {
            ++purchased;
            spent += detail->Price();
        }
    }
    EXPECT_EQ(purchased, 4);
    EXPECT_EQ(spent, 125);

    // The chair stands at the final point with the customer seated on it, the can is hidden.
    auto* holder = Velmora::Presenter::LocationHelperObjectsHolder::Instance.Get();
    ASSERT_TRUE(holder && holder->buildingUnitFinalPoint);
    EXPECT_EQ(chair->GetTransform().Parent(), holder->buildingUnitFinalPoint.Get());
    auto* customer = Velmora::Presenter::CustomersProvider::ProvidedCustomer().Get();
    ASSERT_TRUE(customer);
    EXPECT_TRUE(customer->GetSceneObject().ActiveInHierarchy());
    EXPECT_FALSE(runtime->ActiveScene().Find("SprayRig/Spraycan")->ActiveSelf());

    // "Level Lost" comes after the authored delay of 1.5 s, once, and no "Level Win".
    std::vector<double> lostAt;
    bool won = false;
    for (const Json& entry : trace.OfKind("log")) {
        if (entry["text"] == "Level Lost") lostAt.push_back(entry["time"]);
        if (entry["text"] == "Level Win") won = true;
    }
    ASSERT_EQ(lostAt.size(), 1u);
    EXPECT_FALSE(won);
    EXPECT_NEAR(lostAt[0] - verdictAt, 1.5, 0.05);

    // What the player was told: the goal on the order card and above the tabs, the groups
    // bought ticked off, the stored level number, and why the customer was not pleased.
    EXPECT_THAT(LabelAt("GUI/Screens/OrderScreen/Card/Text"),
                ::testing::HasSubstr("Fix at least 5 of the 6 parts\nwithin the budget!"));
    EXPECT_EQ(LabelAt("GUI/Screens/ShopScreen/Goal/Text"),
              "Fix at least 5 of the 6 parts within the budget!");
    EXPECT_EQ(
        LabelAt("GUI/Screens/ShopScreen/Goal/Checklist"),
        "\u2713 Backrest    \u25CB Seat    \u2713 Pillows\n\u25CB Armrests    \u2713 Legs    \u2713 Sides");
    EXPECT_THAT(LabelAt("LevelHeader/Back/Label"), ::testing::StartsWith("Level 7  -  "));
    EXPECT_EQ(LabelAt("Canvas/Lost/Level"), "Level 7");
    EXPECT_EQ(LabelAt("Canvas/Lost/Reason"), "4 of 6 parts fixed: the customer wanted at least 5");
    EXPECT_TRUE(runtime->ActiveScene().Find("Canvas/Lost")->ActiveInHierarchy());

    // Every row of a detail the chair came with says "Current"; no other row does.
    int current = 0;
    for (auto* row : runtime->ActiveScene().FindAll<Velmora::Presenter::GUI::DetailListItem>(true)) {
        Engine::SceneObject* badge = row->GetSceneObject().FindChild("Current");
        ASSERT_TRUE(badge && row->RelatedDetail());
        auto* look = row->GetComponent<Velmora::Presenter::GUI::ShopRowLook>();
        ASSERT_TRUE(look);
        if (!look->Started()) continue; // a list never shown
        EXPECT_EQ(badge->ActiveSelf(), row->RelatedDetail()->Init()) << row->GetSceneObject().Path();
        current += badge->ActiveSelf() ? 1 : 0;
    }
    EXPECT_GT(current, 0);

    // Every action was heard: the buttons, four purchases, the spray while it sprayed, the loss.
    std::vector<std::string> sounds = Sounds(trace);
    EXPECT_EQ(CountOf(sounds, "coins"), 4) << ::testing::PrintToString(sounds);
    EXPECT_EQ(CountOf(sounds, "spray (loop)"), 2);
    EXPECT_EQ(CountOf(sounds, "lose"), 1);
    EXPECT_EQ(CountOf(sounds, "win"), 0);
    EXPECT_GE(CountOf(sounds, "tap"), 7);
    EXPECT_EQ(sounds.back(), "lose");

    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(ChairLevelScenario, DetailsInAllGroupsButOneWinAfterTheAuthoredDelay) {
    Random::Seed(2);
    runtime->LoadScene("ChairLevel1");
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace);
    ASSERT_TRUE(
        runner.LoadFile(std::string(VELMORA_SOURCE_DIR) + "/tests/e2e/scripts/chair_level1_win.script"));
    ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());

    // 250$ less 0 + 45 + 20 + 90 + 65; the armrests were still affordable, so the shop stayed up
    // until its next button.
    auto budgets = Inspected(trace, "GUI/Screens/ShopScreen/Budget");
    ASSERT_EQ(budgets.size(), 2u);
    EXPECT_EQ(TextOf(budgets[0]), "250$");
    EXPECT_EQ(TextOf(budgets[1]), "30$");
    ASSERT_EQ(Inspected(trace, "GUI/Screens/ShopScreen").size(), 1u);
    EXPECT_TRUE(Inspected(trace, "GUI/Screens/ShopScreen")[0]["activeInHierarchy"].get<bool>());
    ASSERT_EQ(Inspected(trace, "GUI/Screens/PaintingScreen").size(), 1u);
    EXPECT_TRUE(Inspected(trace, "GUI/Screens/PaintingScreen")[0]["activeInHierarchy"].get<bool>());

    // The blue swatch coloured the spray can's paint.
    Engine::SceneObject* can = runtime->ActiveScene().Find("SprayRig/Spraycan");
    ASSERT_TRUE(can);
    auto* sphere = can->GetComponent<Engine::PaintSphere>();
    ASSERT_TRUE(sphere);
    EXPECT_NEAR(sphere->Color().r, 0.15f, 1e-4f);
    EXPECT_NEAR(sphere->Color().g, 0.45f, 1e-4f);
    EXPECT_NEAR(sphere->Color().b, 0.9f, 1e-4f);

    auto* chair = Velmora::Systems::BuildingUnitProvider::ProvidedUnit().Get();
    ASSERT_TRUE(chair);
    int purchased = 0;
    for (const auto& detail : chair->AllDetails())
        if (detail && detail->Purchased()) ++purchased;
    EXPECT_EQ(purchased, 5);
    EXPECT_EQ(Velmora::Systems::Economy::Instance().Balance(), 30);

    std::vector<std::string> statuses;
    double verdictAt = -1.0;
    for (const Json& entry : trace.OfKind("analytics")) {
        statuses.push_back(entry["status"]);
        if (entry["status"] != "start") verdictAt = entry["time"];
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"start", "complete"}));
    std::vector<double> winAt;
    bool lost = false;
    for (const Json& entry : trace.OfKind("log")) {
        if (entry["text"] == "Level Win") winAt.push_back(entry["time"]);
        if (entry["text"] == "Level Lost") lost = true;
    }
    ASSERT_EQ(winAt.size(), 1u);
    EXPECT_FALSE(lost);
    EXPECT_NEAR(winAt[0] - verdictAt, 1.5, 0.05);

    EXPECT_EQ(LabelAt("Canvas/Win/Reason"), "5 of 6 parts fixed: the customer wanted at least 5");
    // A script tells the customer's verdict by the state its animator plays.
    auto* customer = Velmora::Presenter::CustomersProvider::ProvidedCustomer().Get();
    ASSERT_TRUE(customer && customer->animator);
    const std::string animatorPath = customer->animator->GetSceneObject().Path();
    ASSERT_TRUE(runner.Load("inspect " + animatorPath + "\n"));
    ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());
    const std::vector<Json> animators = Inspected(trace, animatorPath);
    ASSERT_FALSE(animators.empty());
    std::string state;
    for (const Json& component : animators.back()["components"])
        if (component["type"] == "Engine.Animator") state = component.value("state", "");
    EXPECT_EQ(state, "Win");
    std::vector<std::string> sounds = Sounds(trace);
    // Five purchases, and the win's payment into the coin store.
    EXPECT_EQ(CountOf(sounds, "coins"), 6) << ::testing::PrintToString(sounds);
    EXPECT_EQ(CountOf(sounds, "win"), 1);
    EXPECT_EQ(CountOf(sounds, "lose"), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(ChairLevelScenario, TheShopsFirstPictureShowsOnlyTheStartingTabsList) {
    Random::Seed(2);
    runtime->LoadScene("ChairLevel1");
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace);
    // The confirm tap's last frame shows the shop; its start-up tab click only runs before the
    // next frame, yet the picture of this frame must already be the one the click makes.
    ASSERT_TRUE(runner.Load(
        "frames 20\ntap Canvas/Menu/StartButton\nframes 30\ntap GUI/Screens/OrderScreen/ConfirmButton\n"));
    ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());
    Engine::SceneObject* shop = runtime->ActiveScene().Find("GUI/Screens/ShopScreen");
    ASSERT_TRUE(shop && shop->ActiveInHierarchy());
    std::vector<std::string> shown;
    for (const char* list :
         {"ListBackrest", "ListSeat", "ListPillows", "ListArmrest", "ListLegs", "ListBackrestSide"})
        if (shop->FindChild(list)->ActiveSelf()) shown.push_back(list);
    EXPECT_EQ(shown, (std::vector<std::string>{"ListBackrest"}));
    EXPECT_TRUE(shop->FindChild("Tabs/TabBackrest/Marker")->ActiveSelf());
    auto* tab = shop->FindChild("Tabs/TabBackrest")->GetComponent<Engine::Image>();
    ASSERT_TRUE(tab);
    EXPECT_NE(tab->color, Engine::Color::White());
}

TEST_F(ChairLevelScenario, TheShopIsRightInTheFrameOfEachTap) {
    Random::Seed(1); // the first chair on 140$
    runtime->LoadScene("ChairLevel1");
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace);
    auto play = [&](const std::string& script) {
        ASSERT_TRUE(runner.Load(script)) << ::testing::PrintToString(runner.Errors());
        ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());
    };
    play("frames 20\ntap Canvas/Menu/StartButton\nframes 30\ntap "
         "GUI/Screens/OrderScreen/ConfirmButton\nframes 30\n");
    const std::string shop = "GUI/Screens/ShopScreen/";
    auto* buy = runtime->ActiveScene().Find(shop + "BuyButton")->GetComponent<Engine::Button>();
    ASSERT_TRUE(buy);
    // Nothing picked: the buy button is off; the line names what the money still buys.
    EXPECT_FALSE(buy->interactable);
    EXPECT_EQ(LabelAt(shop + "StillAffordable"), "You can still buy: No pillows, free");

    // The first frame of every tab shows its rows finished: names, the worn detail greyed,
    // unpickable, badged and priced "Current", the free one "Free".
    for (const char* group : {"Seat", "Pillows", "Armrest", "Legs", "BackrestSide", "Backrest"}) {
        play(std::string("tap ") + shop + "Tabs/Tab" + group + "\n");
        Engine::SceneObject* list = runtime->ActiveScene().Find(shop + "List" + group);
        ASSERT_TRUE(list && list->ActiveInHierarchy()) << group;
        int rows = 0;
        for (auto* row : list->GetComponentsInChildren<Velmora::Presenter::GUI::DetailListItem>()) {
            ++rows;
            const std::string at = std::string(group) + " " + row->GetSceneObject().Path();
            Velmora::Presenter::Detail* detail = row->RelatedDetail();
            ASSERT_TRUE(detail) << at;
            auto* look = row->GetComponent<Velmora::Presenter::GUI::ShopRowLook>();
            ASSERT_TRUE(look && look->Started()) << at;
            EXPECT_FALSE(look->nameText->text.empty()) << at;
            EXPECT_EQ(look->currentBadge->ActiveSelf(), detail->Init()) << at;
            EXPECT_EQ(row->IsEnabled(), !detail->Init()) << at;
            EXPECT_EQ(row->text->text, detail->Init()         ? "Current"
                                       : detail->Price() == 0 ? "Free"
                                                              : std::to_string(detail->Price()) + "$")
                << at;
            if (detail->Init()) {
                EXPECT_EQ(row->image->color.a, 0.5f) << at;
            }
        }
        EXPECT_GT(rows, 1) << group;
    }

    // A free pick says so on the button; buying it changes nothing shown of the balance.
    play("tap " + shop + "Tabs/TabPillows\ntap 660 442\n");
    EXPECT_TRUE(buy->interactable);
    EXPECT_EQ(LabelAt(shop + "BuyButton/Label"), "Buy (free)");
    play("tap " + shop + "BuyButton\nframes 2\n");
    EXPECT_FALSE(runtime->ActiveScene().Find(shop + "BalanceChange")->ActiveSelf());

    // A purchase: the label shows the new balance in the frame of the tap, the change floats over
    // it and is gone within a second.
    play("tap " + shop + "Tabs/TabLegs\ntap 400 442\n");
    EXPECT_EQ(LabelAt(shop + "BuyButton/Label"), "-20$ Buy");
    play("tap " + shop + "BuyButton\n");
    EXPECT_EQ(LabelAt(shop + "Budget"), "120$");
    Engine::SceneObject* change = runtime->ActiveScene().Find(shop + "BalanceChange");
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->ActiveSelf());
    EXPECT_EQ(LabelAt(shop + "BalanceChange"), "-20$");
    EXPECT_FALSE(buy->interactable) << "the pick was bought";
    play("frames 3\n");
    EXPECT_EQ(LabelAt(shop + "Budget"), "120$");
    play("seconds 1\n");
    EXPECT_FALSE(change->ActiveSelf());
    EXPECT_EQ(LabelAt(shop + "Budget"), "120$");
    EXPECT_THAT(LabelAt(shop + "StillAffordable"), ::testing::StartsWith("You can still buy: "));
    EXPECT_THAT(LabelAt(shop + "StillAffordable"), ::testing::EndsWith("$"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}
