/*
 * Checks how the shop's rows are made from a chair's details, sorted into lists by group, priced,
 * tinted and picked. A test builds a chair and a canvas from JSON, has one row made for each
 * detail, and offers all the rows to every list, which takes those of its own group. The order
 * matters: Build sets the pointers that Fill uses, and a frame has to pass before the rows' look
 * and taps can be checked.
 */
#include "game/Velmora/GUI/ScreensFixture.h"

#include "engine/ui/Outline.h"

#include <climits>

using namespace ScreensTests;
using ::testing::ElementsAre;
using Velmora::Presenter::Detail;
using Velmora::Presenter::GUI::DetailListItem;
using Velmora::Presenter::GUI::DetailsList;

namespace {

// Seats: the first two are worn from the start; icons of several names; prices 30, 10, 20, 0, 40.
const char* SeatChair = R"([
  {"name": "Chair", "components": [{"type": "Velmora.Presenter.BuildingUnit"}], "children": [
    {"name": "Seats", "children": [
      {"name": "WornStop", "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Seat", "price": 30, "relatedSprite": "Sprites/Stop.json"}}]},
      {"name": "WornLower", "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Seat", "price": 10, "relatedSprite": "Sprites/LowerStop.json"}}]},
      {"name": "Stop", "active": false, "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Seat", "price": 20, "relatedSprite": "Sprites/Stop.json"}}]},
      {"name": "Lower", "active": false, "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Seat", "price": 0, "relatedSprite": "Sprites/LowerStop.json"}}]},
      {"name": "Plain", "active": false, "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Seat", "price": 40}}]}]},
    {"name": "Legs", "children": [
      {"name": "Legs", "components": [{"type": "Velmora.Presenter.Detail", "fields": {"group": "Legs", "price": 7}}]}]}]}
])";

// Holds the lists and rows of one test. The pointers are null until Build has run, and rows is
// empty until the rows are made.
class ScreensLists : public ScreensTest {
protected:
    /// A canvas with a seat list, a pillow list (no chair detail is a pillow) and a legs list.
    void Build(bool legsShown = true) {
        AddObjects(SeatChair);
        chair = GetScene().FindFirst<Velmora::Presenter::BuildingUnit>();
        std::string legs = List("Legs", "Legs");
        // Position 1 is just behind the opening brace of the list's JSON, so the object is
        // inactive from the moment it is created.
        if (!legsShown) legs.insert(1, R"("active": false, )");
        AddObjects(
            R"([{"name": "Canvas", "rectTransform": {}, "components": [{"type": "Engine.Canvas"}], "children": [)" +
            List("Seats", "Seat") + "," + List("Pillows", "Pillows") + "," + legs + "]}]");
        seats = GetScene().Find("Canvas/Seats")->GetComponent<DetailsList>();
        pillows = GetScene().Find("Canvas/Pillows")->GetComponent<DetailsList>();
        legsList = GetScene().Find("Canvas/Legs")->GetComponent<DetailsList>();
    }
    void Fill() {
        rows = DetailListItem::Add(chair->AllDetails());
        // Every list is offered the same full set of rows, so the choice by group is left to the
        // lists.
        for (DetailsList* list : {seats, pillows, legsList})
            list->FillWithSuitable(rows);
        Frame(); // the rows start and the lists lay them out
    }
    static std::vector<std::string> Names(const DetailsList& list) {
        std::vector<std::string> names;
        for (const auto& row : list.Items())
            names.push_back(row->RelatedDetail()->Name());
        return names;
    }
    // A lit row shows it in two places, the colour of its first child and the outline of its icon.
    // Both must be on, so a half-lit row counts as unlit.
    static bool IsHighlighted(DetailListItem& row) {
        return row.GetSceneObject().Child(0)->GetComponent<Engine::Image>()->color == Selected() &&
               row.image->GetComponent<Engine::Outline>()->IsEnabled();
    }

    DetailsList* seats = nullptr;
    DetailsList* pillows = nullptr;
    DetailsList* legsList = nullptr;
    std::vector<DetailListItem*> rows;
};

} // namespace

TEST_F(ScreensLists, RowsOfWornDetailsAndStopIconsAreTintedAndWornOnesCannotBePicked) {
    Build();
    Fill();
    // One line per seat: worn or not, stop icon or not, and a price that is zero or above.
    // Together they show which tint wins when two apply.
    struct Case {
        const char* detail;
        Engine::Color icon;
        bool pickable;
        const char* price;
    };
    const Engine::Color halfBlack(0, 0, 0, 0.5f), black(0, 0, 0, 1), white = Engine::Color::White();
    const Case cases[] = {
        // The worn detail cannot be bought, so it shows "Current" for its price; 0$ reads "Free".
        {"WornStop", black, false, "Current"},      // the StopIcon tint replaces the worn one
        {"WornLower", halfBlack, false, "Current"}, // "stopIcon" is another name
        {"Stop", black, true, "20$"},
        {"Lower", white, true, "Free"},
        {"Plain", white, true, "40$"},
    };
    for (const Case& c : cases) {
        DetailListItem* row = RowOf(c.detail);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->image->color, c.icon) << c.detail;
        EXPECT_EQ(row->IsEnabled(), c.pickable) << c.detail;
        EXPECT_EQ(row->text->text, c.price) << c.detail;
        auto* outline = row->image->GetComponent<Engine::Outline>();
        ASSERT_TRUE(outline) << c.detail;
        // The outline is there from the start but switched off; picking a row only has to enable
        // it.
        EXPECT_FALSE(outline->IsEnabled());
        EXPECT_EQ(outline->effectColor, white);
        EXPECT_EQ(outline->effectDistance, Engine::Vector2(6, -6));
    }
    EXPECT_EQ(RowOf("Stop")->image->sprite.Get(), DetailNamed("Stop").RelatedSprite().Get());
}

TEST_F(ScreensLists, EachListTakesTheRowsOfItsGroupInTheOrderGivenAndSetsTheirPose) {
    Build();
    rows = DetailListItem::Add(chair->AllDetails());
    ASSERT_EQ(rows.size(), 6u);
    // Gives the rows a scale, rotation and position that no list would want, so the checks below
    // prove that filling resets them.
    for (DetailListItem* row : rows) {
        row->GetTransform().SetLocalScale(Engine::Vector3(2.0f));
        row->GetTransform().SetLocalEulerAngles(Engine::Vector3(10, 20, 30));
        row->GetTransform().SetLocalPosition(Engine::Vector3(5, 6, 7));
    }
    for (DetailsList* list : {seats, pillows, legsList})
        list->FillWithSuitable(rows);
    EXPECT_THAT(Names(*seats), ElementsAre("WornStop", "WornLower", "Stop", "Lower", "Plain"));
    EXPECT_THAT(Names(*legsList), ElementsAre("Legs"));
    EXPECT_TRUE(pillows->Items().empty());
    EXPECT_TRUE(Engine::Log::Contains("Velmora.Presenter.GUI.DetailsList: There are no items."));
    // An empty list reports the largest int, so any real price compares as lower.
    EXPECT_EQ(pillows->MinItemPrice(), INT_MAX);
    Engine::SceneObject* content = GetScene().Find("Canvas/Seats/Frame/Content");
    for (const auto& row : seats->Items()) {
        Engine::Transform& pose = row->GetTransform();
        EXPECT_EQ(row->GetSceneObject().Parent(), content);
        EXPECT_EQ(pose.LocalScale(), Engine::Vector3(1.0f));
        EXPECT_EQ(pose.LocalEulerAngles(), Engine::Vector3(0.0f));
        // Only z is checked, because x and y belong to the layout.
        EXPECT_EQ(pose.LocalPosition().z, 0.0f);
    }
}

TEST_F(ScreensLists, AListHiddenWhileItIsFilledKeepsNoRows) {
    Build(false);
    Fill();
    EXPECT_TRUE(legsList->Items().empty()); // the row was moved in but not collected
    // The row has left its old place even though the list does not know it, so the content's child
    // count and Items() differ here.
    EXPECT_EQ(GetScene().Find("Canvas/Legs/Frame/Content")->ChildCount(), 1u);
    EXPECT_EQ(legsList->MinItemPrice(), INT_MAX);
}

TEST_F(ScreensLists, TheCheapestRowCountsTheWornOnes) {
    Build();
    Fill();
    // The seats cost 30, 10, 20, 0 and 40, so the free one is the cheapest. Raising it to 50
    // leaves 10, which also shows that the price is read from the detail at each call and not
    // stored when the list is filled.
    EXPECT_EQ(seats->MinItemPrice(), 0);
    GetScene().Find("Chair/Seats/Lower")->GetComponent<Detail>()->price = 50;
    EXPECT_EQ(seats->MinItemPrice(), 10); // the worn, unpickable row
    EXPECT_EQ(legsList->MinItemPrice(), 7);
}

TEST_F(ScreensLists, ATapIsReportedBeforeTheRowLightsUpAndLeavesOnlyThatRowLit) {
    Build();
    Fill();
    std::vector<std::pair<std::string, bool>> reported; // row, lit when reported
    // The subscriber notes the row's state at the moment of the call, which is the only way to see
    // whether the report comes before the highlight.
    seats->Clicked.Subscribe([&](DetailListItem* row) {
        reported.emplace_back(row->RelatedDetail()->Name(), IsHighlighted(*row));
    });
    Tap(*RowOf("Stop"));
    Tap(*RowOf("Plain"));
    Tap(*RowOf("Plain"));
    Tap(*RowOf("WornLower")); // worn: not pickable
    // Four taps give three reports, as the worn row sends none. The second tap on Plain finds it
    // already lit by the first, hence the true.
    EXPECT_THAT(reported, ElementsAre(std::pair<std::string, bool>("Stop", false),
                                      std::pair<std::string, bool>("Plain", false),
                                      std::pair<std::string, bool>("Plain", true)));
    // Stop was lit by the first tap, so this also proves that picking Plain put it out, and that
    // the tap on the worn row changed nothing.
    for (const auto& row : seats->Items())
        EXPECT_EQ(IsHighlighted(*row), row.Get() == RowOf("Plain")) << row->Name();
    RowOf("Plain")->Deselect();
    EXPECT_FALSE(IsHighlighted(*RowOf("Plain")));
    EXPECT_EQ(RowOf("Plain")->GetSceneObject().Child(0)->GetComponent<Engine::Image>()->color,
              Engine::Color::White());
}

TEST_F(ScreensLists, WithoutARowTemplateNoRowIsMadeAndNothingBreaks) {
    // Replaces the configuration with one that names no row template. It has to be written before
    // Fill asks for the rows.
    content->Write("Resources/Config/Misc.json", R"({"type": "Velmora.Model.MiscConfigDataSO"})");
    Build();
    Fill();
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(seats->Items().empty());
    EXPECT_TRUE(Engine::Log::Contains("Velmora.Presenter.GUI.DetailListItem: There is no shop row template"));
}

TEST_F(ScreensLists, AListWithoutAContentContainerTakesInNoRow) {
    Build();
    AddObjects(
        R"([{"name": "Bare", "components": [{"type": "Velmora.Presenter.GUI.DetailsList", "fields": {"group": "Seat"}}]}])");
    auto* bare = GetScene().Find("Bare")->GetComponent<DetailsList>();
    // The seat list takes its rows first, so the bare list of the same group is offered rows that
    // already have a home and must leave them there.
    Fill();
    bare->FillWithSuitable(rows);
    EXPECT_TRUE(bare->Items().empty());
    EXPECT_TRUE(Engine::Log::Contains("'Bare' has no content container"));
    EXPECT_EQ(Names(*seats).size(), 5u); // the rows stay where the seat list put them
}
