/*
 * Builds a playable level out of JSON text and gives tests short ways to reach and tap its parts.
 * The text helpers nest into GuiObjects(), AddObjects() parses such text into the scene, and
 * BuildLevel() then looks up the chair and the presenters and subscribes to their events. The
 * first Frame() starts the driver, whose hook needs those pointers, so the calls go StartLevel(),
 * then EnterShop(), then taps. The wallet is one instance shared by the process and is replaced
 * before and after each test.
 */
#pragma once
// A level's screens and a chair, read from content text, with a driver that does at its start
// what the composition root and the order stage do: it fills the shop while every screen is
// shown, switches to the order screen and sets the wallet. Taps go through the event system at
// the centre of an element's screen rectangle.
#include "Velmora/Component/TotalBudgetText.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/DetailGroupsList.h"
#include "Velmora/Presenter/GUI/DetailListItem.h"
#include "Velmora/Presenter/GUI/DetailsGroupItem.h"
#include "Velmora/Presenter/GUI/DetailsList.h"
#include "Velmora/Presenter/GUI/FinalGUIPresenter.h"
#include "Velmora/Presenter/GUI/OrderReceivingGUIPresenter.h"
#include "Velmora/Presenter/GUI/PaintingGUIPresenter.h"
#include "Velmora/Presenter/GUI/PaintingPercentageBar.h"
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Presenter/GUI/SprayListItem.h"
#include "Velmora/Systems/Economy.h"
#include "support/GameFixture.h"

#include "engine/data/ContentReader.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace ScreensTests {

/// Runs its hook at its start, with execution order 1 (as the composition root does).
class LevelDriver : public Engine::Component {
public:
    std::function<void()> onStart;
    static void Describe(Engine::TypeBuilder<LevelDriver>& type) { type.ExecutionOrder(1); }

protected:
    void OnStart() override {
        if (onStart) onStart();
    }
};
// Inline, so that the test files including this header share one registration; it is made during
// static initialisation, before a scene adds the component.
inline Engine::TypeRegistration<LevelDriver, Engine::Component> levelDriverRegistration;

// The chair: three groups, the first child of each shown at first. Prices are chosen so that a
// test can buy exactly to 0 and the cheapest row of a list is not its first.
inline const char* ChairObjects = R"([
  {"id": "chair", "name": "Chair", "components": [{"type": "Velmora.Presenter.BuildingUnit"}], "children": [
    {"name": "Backrests", "children": [
      {"name": "BackA", "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Backrest", "price": 30, "relatedSprite": "Sprites/Back.json"}}]},
      {"name": "BackB", "active": false, "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Backrest", "price": 10, "relatedSprite": "Sprites/Back.json"}}]},
      {"name": "BackC", "active": false, "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Backrest", "price": 20, "relatedSprite": "Sprites/Stop.json"}}]}]},
    {"name": "Seats", "children": [
      {"name": "SeatA", "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Seat", "price": 15}}]},
      {"name": "SeatB", "active": false, "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Seat", "price": 25}}]}]},
    {"name": "Legs", "children": [
      {"name": "LegsA", "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Legs", "price": 5}}]},
      {"name": "LegsB", "active": false, "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Legs", "price": 40}}]}]}]}
])";

// With anchors and pivot at 0, x and y place the lower left corner from the parent's lower left
// corner, and w and h are the plain size. Rect(340, 100, 400, 150) spans 340 to 740 across and 100
// to 250 up, with its centre at 540, 175.
inline std::string Rect(float x, float y, float w, float h) {
    std::ostringstream out;
    out << R"({"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" << x << ", "
        << y << R"(], "sizeDelta": [)" << w << ", " << h << "]}";
    return out.str();
}
// Anchors on opposite corners with no size added: the element is exactly as large as its parent.
inline const char* Fill = R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})";

// The id is also the name, so one word serves both for a ref and in an object path. list has to be
// the id of a List() in the same text. At 300 wide, tabs placed 350 apart leave gaps of 50.
inline std::string Tab(const std::string& id, const std::string& group, const std::string& list, float x) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "rectTransform": )" + Rect(x, 1500, 300, 100) +
           R"(, "components": [{"type": "Engine.Image"}, {"type": "Velmora.Presenter.GUI.DetailsGroupItem",
              "fields": {"group": ")" +
           group + R"(", "detailsList": {"ref": ")" + list + R"("}}}]})";
}

// The three lists cover the same area, so which one is shown decides what a tap there meets.
// Content lies 800 to 1100 up, clear of the tabs from 1500 and of the buy button that ends at 450.
inline std::string List(const std::string& id, const std::string& group) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "rectTransform": )" + std::string(Fill) +
           R"(, "components": [{"type": "Velmora.Presenter.GUI.DetailsList", "fields": {"group": ")" + group +
           R"("}}], "children": [{"name": "Frame", "rectTransform": )" + Fill +
           R"(, "children": [{"name": "Content", "rectTransform": )" + Rect(0, 800, 1080, 300) +
           R"(, "components": [{"type": "Engine.HorizontalLayoutGroup", "fields": {"spacing": 10}}]}]}]})";
}

// listeners is JSON text put in unquoted, so it must be an array. The empty default serves the
// buttons that a presenter takes as a field, such as buyButton; Confirm and NextButton name a
// target and a method instead. Each label starts as Buy, whatever the button is for.
inline std::string Button(const std::string& id, float x, float y, const std::string& listeners = "[]") {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "rectTransform": )" + Rect(x, y, 400, 150) +
           R"(, "components": [{"type": "Engine.Image"}, {"type": "Engine.Button", "fields": {"onClick": )" +
           listeners + R"(}}], "children": [{"name": "Label", "rectTransform": )" + Fill +
           R"(, "components": [{"type": "Engine.Text", "fields": {"text": "Buy"}}]}]})";
}

/// The canvas with the screen switcher and the four screens; the shop is authored inactive.
inline std::string GuiObjects() {
    // The refs point forward to ids further down, so the whole canvas is kept in one text and
    // handed over in one call. initActiveGroupItem names the middle tab, which lets a test tell
    // the configured tab from simply the first. The paint bar's fill starts at scale 0.5, neither
    // empty nor full, so a change either way shows. The first sum needs std::string(Fill), as two
    // character pointers cannot be added.
    return R"([{"id": "canvas", "name": "Canvas", "rectTransform": {}, "components": [{"type": "Engine.Canvas"}],
  "children": [{"id": "gui", "name": "GUI", "rectTransform": )" +
           std::string(Fill) + R"(, "components": [{"type": "Velmora.Presenter.GUI.RootGUI", "fields": {
      "OrderReceivingPresenter": {"ref": "order"}, "ShoppingPresenter": {"ref": "shop"},
      "PaintingPresenter": {"ref": "painting"}, "FinalPresenter": {"ref": "final"}}}],
    "children": [
      {"id": "order", "name": "Order", "rectTransform": )" +
           Fill + R"(, "components": [{"type": "Velmora.Presenter.GUI.OrderReceivingGUIPresenter"}],
       "children": [)" +
           Button("Confirm", 340, 100,
                  R"([{"target": {"ref": "order"}, "method": "OnNextStageButtonPressed"}])") +
           R"(]},
      {"id": "shop", "name": "Shop", "active": false, "rectTransform": )" +
           Fill + R"(, "components": [{"type": "Velmora.Presenter.GUI.CustomizationGUIPresenter", "fields": {
          "totalBudget": {"ref": "budget"}, "buyButton": {"ref": "BuyButton"}, "groupList": {"ref": "tabs"},
          "vfxMoney": {"ref": "vfx"}, "initActiveGroupItem": {"ref": "TabSeat"}}}],
       "children": [
        {"id": "budget", "name": "Budget", "rectTransform": )" +
           Rect(340, 1750, 400, 100) +
           R"(, "components": [{"type": "Engine.Text", "fields": {"color": [1, 1, 1, 1]}},
            {"type": "Velmora.Component.TotalBudgetText"}]},
        {"id": "tabs", "name": "Tabs", "rectTransform": )" +
           Fill + R"(, "components": [{"type": "Velmora.Presenter.GUI.DetailGroupsList"}], "children": [)" +
           Tab("TabBack", "Backrest", "ListBack", 0) + "," + Tab("TabSeat", "Seat", "ListSeat", 350) + "," +
           Tab("TabLegs", "Legs", "ListLegs", 700) + R"(]},
        )" +
           List("ListBack", "Backrest") + "," + List("ListSeat", "Seat") + "," + List("ListLegs", "Legs") +
           "," + Button("BuyButton", 340, 300) + "," +
           Button("NextButton", 340, 100,
                  R"([{"target": {"ref": "shop"}, "method": "OnNextStageButtonPressed"}])") +
           R"(,
        {"id": "vfx", "name": "Vfx", "components": [{"type": "Engine.ParticleSystem", "fields": {"playOnAwake": false, "looping": false}}]}]},
      {"id": "painting", "name": "Painting", "rectTransform": )" +
           Fill + R"(, "components": [{"type": "Velmora.Presenter.GUI.PaintingGUIPresenter", "fields": {
          "sprayListContent": {"ref": "swatches"}, "nextPartButton": {"ref": "NextPart"}, "nextStageButton": {"ref": "NextStage"}}}],
       "children": [
        {"name": "Bar", "rectTransform": )" +
           Rect(0, 1700, 1080, 50) +
           R"(, "components": [{"type": "Velmora.Presenter.GUI.PaintingPercentageBar"}],
         "children": [{"name": "Fill", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
            "scale": [0.5, 1, 1]}}]},
        {"id": "swatches", "name": "Swatches", "rectTransform": )" +
           Rect(0, 1000, 1080, 200) + R"(, "children": [
          {"name": "Red", "rectTransform": )" +
           Rect(0, 0, 200, 200) +
           R"(, "components": [{"type": "Velmora.Presenter.GUI.SprayListItem", "fields": {"color": [1, 0, 0, 1]}}]},
          {"name": "Blue", "rectTransform": )" +
           Rect(300, 0, 200, 200) +
           R"(, "components": [{"type": "Velmora.Presenter.GUI.SprayListItem", "fields": {"color": [0, 0, 1, 1]}}]}]},
        )" +
           Button("NextPart", 340, 300) + "," + Button("NextStage", 340, 100) + R"(]},
      {"id": "final", "name": "Final", "rectTransform": )" +
           Fill + R"(, "components": [{"type": "Velmora.Presenter.GUI.FinalGUIPresenter"}]}]}]}])";
}

// Reads from the source tree, not from the test's own content. Binary mode keeps the line ends as
// they are; a file that cannot be opened gives an empty string and no failure here.
inline std::string SourceFile(const std::string& path) {
    std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pointers at the end are null until BuildLevel() has run, and they are borrowed: the scene
// owns the objects. SetUp() builds no level, so each test picks its budget or adds other objects
// instead.
class ScreensTest : public GameTests::GameTest {
protected:
    using GUI = Velmora::Presenter::GUI::RootGUI::GUI;

    void SetUp() override {
        GameTest::SetUp();
        // The wallet outlives a test, so a fresh one keeps an earlier test's balance from leaking
        // in.
        Velmora::Systems::Economy::SetInstance(std::make_unique<Velmora::Systems::Economy>());
        // The shop's real row template.
        content->Write("templates/ShopRow.json", SourceFile("content/templates/ShopRow.json"));
        // selectedColor has to match Selected() below, and the row sample has to be the path
        // written just above.
        content->Write("Resources/Config/Misc.json",
                       R"({"type": "Velmora.Model.MiscConfigDataSO", "fields": {"_data": {
            "shoppingListDetailSample": "templates/ShopRow.json", "selectedColor": [0.5, 0.6, 0.7, 1]}}})");
        content->Write("Resources/Config/Unit.json", R"({"type": "Velmora.Model.BuildingUnitConfigDataSO"})");
        content->Write("Sprites/Back.json", R"({"type": "Engine.Sprite", "fields": {"name": "Back"}})");
        content->Write("Sprites/Stop.json", R"({"type": "Engine.Sprite", "fields": {"name": "StopIcon"}})");
        // Differs from StopIcon only in the case of its first letter. No detail of the chair uses
        // it, so a test that wants it has to set it itself.
        content->Write("Sprites/LowerStop.json",
                       R"({"type": "Engine.Sprite", "fields": {"name": "stopIcon"}})");
    }
    void TearDown() override {
        Velmora::Systems::Economy::SetInstance(std::make_unique<Velmora::Systems::Economy>());
        GameTest::TearDown();
    }

    /// Adds the objects of a content text (a JSON list of objects) to the running scene, in order.
    void AddObjects(const std::string& objects) {
        // The reader is given a whole scene document, so the bare list is wrapped. Malformed JSON
        // throws in parse() and fails the test.
        nlohmann::json document = {{"type", "scene"}, {"objects", nlohmann::json::parse(objects)}};
        Engine::ContentReader::Result result =
            Engine::ContentReader::ReadObjects(document, "scenes/Screens.json");
        // A fatal assertion leaves only this helper and the caller goes on, which is why
        // BuildLevel() checks its pointers once more.
        ASSERT_TRUE(result.Ok()) << ::testing::PrintToString(result.errors);
        for (auto& root : result.roots)
            GetScene().Add(std::move(root));
    }

    /// The chair, the driver and the screens, created; nothing has started yet.
    void BuildLevel(int budget) {
        AddObjects(ChairObjects);
        auto driverObject = std::make_unique<Engine::SceneObject>("Driver");
        driver = driverObject->AddComponent<LevelDriver>();
        // The hook reads rootGUI, chair and shop when it runs, so it may be set before they are
        // looked up below. The budget is copied, since BuildLevel() has returned by then. The
        // balance is set before UpdateTotalBudget(), so that the label shows the new amount.
        driver->onStart = [this, budget] {
            rootGUI->FillDetailsList(chair->AllDetails());
            rootGUI->SwitchTo(GUI::OrderReceiving);
            Velmora::Systems::Economy::Instance().SetBalance(budget);
            shop->UpdateTotalBudget();
        };
        GetScene().Add(std::move(driverObject));
        AddObjects(GuiObjects());
        chair = GetScene().FindFirst<Velmora::Presenter::BuildingUnit>();
        rootGUI = GetScene().FindFirst<Velmora::Presenter::GUI::RootGUI>();
        // The presenters below are read through rootGUI, so a failed search has to stop here.
        ASSERT_TRUE(chair && rootGUI);
        shop = rootGUI->ShoppingPresenter.Get();
        painting = rootGUI->PaintingPresenter.Get();
        order = rootGUI->OrderReceivingPresenter.Get();
        // What the composition root does with the shop's picks and buy presses.
        rootGUI->DetailSelected.Subscribe(
            [this](Velmora::Presenter::Detail* detail) { chair->SetGroupDetail(detail); });
        // The price is noted before the wallet is asked, so buyPresses also holds refused buys.
        // With 30 in the wallet, a press at 40 is noted but only brings the notification; a press
        // at 30 passes, as 30 < 30 is false, and leaves 0.
        shop->BuyButtonPressed.Subscribe([this](int price) {
            buyPresses.push_back(price);
            auto& wallet = Velmora::Systems::Economy::Instance();
            if (wallet.Balance() < price) return shop->NotEnoughMoneyNotification();
            wallet.ApplyChangeToBalance(-price);
        });
    }
    /// After the first frame the order screen is shown and the wallet holds budget.
    void StartLevel(int budget) {
        BuildLevel(budget);
        Frame();
    }
    /// The shopping stage begins; its first frame runs the shop's start.
    void EnterShop() {
        // Needs StartLevel() first: after BuildLevel() alone, the frame below would start the
        // driver, whose hook switches back to the order screen.
        rootGUI->SwitchTo(GUI::Shopping);
        Frame();
    }

    // The path goes by names from a root, such as Canvas/GUI/Order, and must exist, because a
    // reference is returned. Inactive objects have to be found as well, since ShownLists() asks
    // hidden ones.
    Engine::SceneObject& Object(const std::string& path) {
        Engine::SceneObject* object = GetScene().Find(path);
        EXPECT_TRUE(object) << path;
        return *object;
    }
    Engine::SceneObject& ShopObject(const std::string& path) { return Object("Canvas/GUI/Shop/" + path); }
    template <class T>
    T& In(const std::string& shopPath) {
        T* component = ShopObject(shopPath).GetComponent<T>();
        EXPECT_TRUE(component) << shopPath;
        return *component;
    }
    Velmora::Presenter::GUI::DetailsGroupItem& TabOf(const std::string& name) {
        return In<Velmora::Presenter::GUI::DetailsGroupItem>("Tabs/" + name);
    }
    Velmora::Presenter::GUI::DetailsList& ListOf(const std::string& name) {
        return In<Velmora::Presenter::GUI::DetailsList>(name);
    }
    /// The row of the named chair detail, or null.
    Velmora::Presenter::GUI::DetailListItem* RowOf(const std::string& detailName) {
        // Looks through the whole scene, so it does not matter which group's list holds the row.
        for (auto* row : GetScene().FindAll<Velmora::Presenter::GUI::DetailListItem>(true)) {
            if (row->RelatedDetail() && row->RelatedDetail()->Name() == detailName) return row;
        }
        // Not finding a row counts as a failure, so this cannot be used to prove that a row is
        // absent.
        ADD_FAILURE() << "no row for " << detailName;
        return nullptr;
    }
    Velmora::Presenter::Detail& DetailNamed(const std::string& name) {
        for (const auto& detail : chair->AllDetails()) {
            if (detail && detail->Name() == name) return *detail;
        }
        ADD_FAILURE() << "no detail " << name;
        // The failure is already recorded; the first detail only gives the test a valid object to
        // finish with.
        return *chair->AllDetails().front();
    }
    std::string BuyLabel() { return ShopObject("BuyButton/Label").GetComponent<Engine::Text>()->text; }
    Engine::Text& BudgetLabel() { return In<Engine::Text>("Budget"); }
    /// The names of the shop lists that are shown.
    std::vector<std::string> ShownLists() {
        std::vector<std::string> shown;
        for (const char* name : {"ListBack", "ListSeat", "ListLegs"}) {
            if (ShopObject(name).ActiveSelf()) shown.push_back(name);
        }
        return shown;
    }

    // The press goes to whatever lies at that point, so the element has to be shown and uncovered.
    // Confirm, NextButton and NextStage share one rectangle, and the active screen decides which
    // of them gets the tap. The closing frame lets the effects of the press take place before the
    // test looks.
    void Tap(Engine::SceneObject& element) {
        // An unchecked cast: the element must have been given a rectTransform, which Vfx, for one,
        // has not.
        auto& rect = static_cast<Engine::RectTransform&>(element.GetTransform());
        Engine::Vector2 centre = rect.ScreenRect().Center();
        Engine::EventSystem::Current()->PointerDown(0, centre);
        // Up at the very point of down, so that no movement turns the tap into a drag.
        Engine::EventSystem::Current()->PointerUp(0, centre);
        Frame();
    }
    void Tap(Engine::Component& component) { Tap(component.GetSceneObject()); }

    static Engine::Color Selected() { return {0.5f, 0.6f, 0.7f, 1.0f}; }

    std::vector<int> buyPresses;
    LevelDriver* driver = nullptr;
    Velmora::Presenter::BuildingUnit* chair = nullptr;
    Velmora::Presenter::GUI::RootGUI* rootGUI = nullptr;
    Velmora::Presenter::GUI::CustomizationGUIPresenter* shop = nullptr;
    Velmora::Presenter::GUI::PaintingGUIPresenter* painting = nullptr;
    Velmora::Presenter::GUI::OrderReceivingGUIPresenter* order = nullptr;
};

} // namespace ScreensTests
