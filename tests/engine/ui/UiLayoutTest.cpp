/*
 * Sets up canvas elements and layout groups, then compares the rectangles they report with values
 * worked out by hand. Coordinates have their origin in the lower-left corner and y grows upwards,
 * so a rectangle's min is its lower-left corner. The first tests set anchors, pivot, position and
 * size on a rectangle and read the result straight back through ScreenRect. The layout group tests
 * instead let a group place its children, either through a direct Arrange call or in the late
 * update that a Frame brings. The suites are aliases of one fixture, so they share its canvas and
 * element helpers and differ just in the name they report.
 */
#include "engine/core/TypeInfo.h"
#include "engine/data/FieldCodec.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace Engine;
using namespace EngineTests;

namespace {

// Compares within a thousandth of a unit, since some expected values are fractions rounded to four
// decimals, such as a width of 1772.3077. The trace puts the label into a failure message, which
// tells the cases of a table apart.
void ExpectRect(const Rect& actual, Vector2 min, Vector2 size, const std::string& label = {}) {
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
    EXPECT_NEAR(actual.size.x, size.x, 1e-3f);
    EXPECT_NEAR(actual.size.y, size.y, 1e-3f);
}

// One row of the table below: the five values written to an element under the canvas, then the
// rectangle it must report. The order of the fields matters, because the rows are filled in by
// position.
struct Placement {
    const char* label;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector2 expectedMin, expectedSize;
};

} // namespace

using UiRectTransform = UiTest;

// On each axis the size is the anchor span plus sizeDelta, and the pivot point sits at the same
// share of the span, moved by anchoredPosition. For "stretched both ways, margins" the width is
// 1080 - 40 = 1040 and the pivot is at x 540, so min x is 540 - 520 = 20. "Over-shrunk" would be
// 1080 - 2000 = -920 wide; the width stops at 0 and the element stays at its pivot, x 540.
TEST_F(UiRectTransform, AnchoredAndStretchedElementsInACanvas) {
    const Placement cases[] = {
        {"centred by default",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 100},
         {490, 910},
         {100, 100}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}, {10, 20}, {200, 50}},
        {"upper-right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-30, -40}, {100, 60}, {950, 1820}, {100, 60}},
        {"pivot at the left edge",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0.5f},
         {0, 0},
         {100, 100},
         {540, 910},
         {100, 100}},
        {"stretched both ways, margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -100},
         {20, 50},
         {1040, 1820}},
        {"stretched, moved off centre",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {10, -10},
         {-40, -100},
         {30, 40},
         {1040, 1820}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}, {0, 1720}, {1080, 200}},
        {"right half column", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {540, 0}, {540, 1920}},
        {"over-shrunk: no area", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2000, 0}, {540, 0}, {0, 1920}},
    };
    SceneObject* canvas = MakeCanvas();
    // The elements pile up under one canvas, which is harmless because nothing there arranges
    // siblings: each rectangle depends on its parent alone.
    for (const Placement& c : cases) {
        auto& rect = RectOf(*RectTransform::CreateObject(c.label, canvas));
        rect.SetAnchors(c.anchorMin, c.anchorMax);
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.anchoredPosition;
        rect.sizeDelta = c.sizeDelta;
        ExpectRect(rect.ScreenRect(), c.expectedMin, c.expectedSize, c.label);
    }
}

// Scale acts around the pivot and is passed down to children. The panel spans half the canvas, 540
// x 960, and its pivot is its lower-left corner, so doubling leaves that corner at (100, 100) and
// grows the rectangle to 1080 x 1920.
TEST_F(UiRectTransform, ChildrenFollowTheirParentsRectangleAndScale) {
    SceneObject* canvas = MakeCanvas();
    // The lower-left quarter of the screen, 100 in from the corner, drawn twice as large.
    SceneObject* panel = RectTransform::CreateObject("Panel", canvas);
    auto& panelRect = RectOf(*panel);
    panelRect.SetAnchors({0, 0}, {0.5f, 0.5f});
    panelRect.pivot = {0, 0};
    panelRect.anchoredPosition = {100, 100};
    panelRect.sizeDelta = {0, 0};
    panelRect.SetLocalScale({2, 2, 1});
    ExpectRect(panelRect.ScreenRect(), {100, 100}, {1080, 1920});
    EXPECT_EQ(panelRect.Size(), Vector2(540, 960)); // before scaling

    // 50 x 50 in the panel's upper-right corner (1180, 2020): 100 x 100 on the screen.
    auto& corner = RectOf(*RectTransform::CreateObject("Corner", panel));
    corner.SetAnchors({1, 1}, {1, 1});
    corner.pivot = {1, 1};
    corner.sizeDelta = {50, 50};
    ExpectRect(corner.ScreenRect(), {1080, 1920}, {100, 100});

    // A stretched grandchild stretches with the panel, not with the screen.
    auto& fill = RectOf(*RectTransform::CreateObject("Fill", panel));
    fill.SetAnchors({0, 0}, {1, 1});
    // In the panel's own units the size is 540 - 40 by 960 - 60, or 500 x 900, and doubling gives
    // 1000 x 1800. It is centred on the panel's middle at (640, 1060), so min is (640 - 500, 1060
    // - 900) = (140, 160).
    fill.sizeDelta = {-40, -60};
    ExpectRect(fill.ScreenRect(), {140, 160}, {1000, 1800});

    // Local points are measured from the element's pivot in units before scaling. The second point
    // lies 100 to the left of and below the pivot on the screen, which the panel's scale of 2
    // turns into -50.
    Vector2 local;
    ASSERT_TRUE(corner.ScreenPointToLocal({1180, 2020}, local)); // the corner's pivot
    EXPECT_NEAR(local.x, 0.0f, 1e-4f);
    EXPECT_NEAR(local.y, 0.0f, 1e-4f);
    ASSERT_TRUE(corner.ScreenPointToLocal({1080, 1920}, local)); // its lower-left corner, in its units
    EXPECT_NEAR(local.x, -50.0f, 1e-4f);
    EXPECT_NEAR(local.y, -50.0f, 1e-4f);
}

// Without an unbroken chain of rectangles up to a canvas there is no place on the screen: the
// rectangle is empty, the canvas is null and point conversion reports false. Size still works,
// because it needs just the parent's size.
TEST_F(UiRectTransform, ElementsOutsideACanvasHaveNoScreenRectangle) {
    SceneObject* loose = RectTransform::CreateObject("Loose");
    SceneObject* child = RectTransform::CreateObject("Child", loose);
    RectOf(*child).SetAnchors({0, 0}, {1, 1});
    // A plain transform breaks the chain from the canvas.
    SceneObject* canvas = MakeCanvas();
    SceneObject* plain = SceneObject::Create("Plain", canvas);
    SceneObject* underPlain = RectTransform::CreateObject("UnderPlain", plain);

    for (SceneObject* object : {loose, child, underPlain}) {
        EXPECT_EQ(RectOf(*object).ScreenRect(), Rect()) << object->Name();
        EXPECT_EQ(RectOf(*object).GetCanvas(), nullptr) << object->Name();
        Vector2 local;
        EXPECT_FALSE(RectOf(*object).ScreenPointToLocal({5, 5}, local));
    }
    EXPECT_EQ(RectOf(*loose).Size(), Vector2(100, 100)); // a parent of no size: its sizeDelta
    // The anchors span the parent's 100 x 100, and the default sizeDelta of 100 x 100 is added on
    // top.
    EXPECT_EQ(RectOf(*child).Size(), Vector2(200, 200)); // stretched over the loose parent
    // Asking a loose element for its rectangle is an ordinary question and must not log anything.
    EXPECT_TRUE(Log::Entries().empty());
}

// The scale is the smaller of the width and height ratios to 1080 x 1920, so the reference area
// fits whole and the other axis gains room. For 2160 x 2340 the ratios are 2 and 1.21875; the
// smaller one wins, and the canvas is 2160 / 1.21875 = 1772.3 wide and 1920 high.
TEST_F(UiRectTransform, TheCanvasFitsTheReferenceResolutionOnTheScreen) {
    struct Case {
        Vector2 screen;
        float scale;
        Vector2 size;
    };
    const Case cases[] = {
        {{1080, 1920}, 1.0f, {1080, 1920}}, // the headless screen
        {{540, 960}, 0.5f, {1080, 1920}},   // same shape, smaller
        {{1080, 2340}, 1.0f, {1080, 2340}}, // a taller phone: the extra room is height
        {{1440, 1920}, 1.0f, {1440, 1920}}, // a wider tablet: the extra room is width
        {{2160, 2340}, 1.21875f, {1772.3077f, 1920}},
    };
    SceneObject* canvasObject = MakeCanvas();
    auto* canvas = canvasObject->GetComponent<Canvas>();
    EXPECT_EQ(canvas->ScreenSize(), Vector2(1080, 1920));
    auto& topBar = RectOf(*RectTransform::CreateObject("TopBar", canvasObject));
    topBar.SetAnchors({0, 1}, {1, 1});
    topBar.pivot = {0, 1};
    topBar.sizeDelta = {0, 200};
    for (const Case& c : cases) {
        canvas->SetScreenSize(c.screen);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f);
        // The rectangle is in canvas units, not pixels: at 540 x 960 the bar is still 1080 wide
        // and 200 high. This is also how the test sees the canvas size, through a bar stretched
        // along the top edge.
        ExpectRect(topBar.ScreenRect(), {0, c.size.y - 200}, {c.size.x, 200});
    }
    // A screen with a zero side gives no usable scale, so the canvas keeps the last size from the
    // loop and logs one warning.
    canvas->SetScreenSize({0, 800});
    EXPECT_EQ(canvas->ScreenSize(), Vector2(2160, 2340)); // refused
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
}

// Layout fields must be readable from content by name, including the scale that belongs to the
// base Transform. The record describes a bar 1080 - 20 = 1060 wide, centred at x 540 and raised by
// 30, hence min (10, 30).
TEST_F(UiRectTransform, AuthoredFieldsAreRegistered) {
    const TypeInfo* type = TypeRegistry::Find(typeid(RectTransform));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Base(), TypeRegistry::Find(typeid(Transform)));
    SceneObject* canvas = MakeCanvas();
    auto& rect = RectOf(*RectTransform::CreateObject("Authored", canvas));
    std::vector<std::string> errors;
    ReadContext context;
    context.errors = &errors;
    const Json authored = {{"anchorMin", {0, 0}},    {"anchorMax", {1, 0}},         {"pivot", {0.5, 0}},
                           {"sizeDelta", {-20, 80}}, {"anchoredPosition", {0, 30}}, {"scale", {1, 1, 1}}};
    ReadRecord(*type, static_cast<Object*>(&rect), authored, context); // unknown fields are errors too
    EXPECT_TRUE(errors.empty());
    ExpectRect(rect.ScreenRect(), {10, 30}, {1060, 80}); // a bottom bar
}

using UiLayoutGroups = UiTest;

namespace {
// Sets just the size and leaves anchors and pivot at their defaults, since a group decides the
// position. Names count from Item0 in each call, so two calls on one parent repeat names; use the
// returned pointers to tell the items apart.
std::vector<SceneObject*> AddChildren(SceneObject* parent, std::initializer_list<Vector2> sizes) {
    std::vector<SceneObject*> children;
    for (Vector2 size : sizes) {
        SceneObject* child = RectTransform::CreateObject("Item" + std::to_string(children.size()), parent);
        static_cast<RectTransform&>(child->GetTransform()).sizeDelta = size;
        children.push_back(child);
    }
    return children;
}
// Free functions cannot reach the fixture's protected RectOf, hence the cast here. It holds for
// objects made by RectTransform::CreateObject.
Rect ScreenRectOf(SceneObject* object) {
    return static_cast<RectTransform&>(object->GetTransform()).ScreenRect();
}
} // namespace

// The alignment moves the row as one block, and each item is then aligned vertically by itself.
// Centred, the row starts at 110 + (780 - 315) / 2 = 342.5 and the 100-high item at 920 + (460 -
// 100) / 2 = 1100.
TEST_F(UiLayoutGroups, HorizontalRowsByAlignment) {
    struct Case {
        Alignment alignment;
        float firstX;
        float y; // of the 100-high item
    };
    // Content area: x 110 to 890 (780 wide), y 920 to 1380 (460 high); the row is 315 wide.
    const Case cases[] = {
        {Alignment::UpperLeft, 110, 1280},
        {Alignment::MiddleCenter, 342.5f, 1100},
        {Alignment::LowerRight, 575, 920},
    };
    SceneObject* list = MakeElement("List", MakeCanvas(), {100, 900}, {800, 500});
    auto* group = list->AddComponent<HorizontalLayoutGroup>();
    group->padding = Padding{10, 10, 20, 20};
    group->spacing = 15;
    auto items = AddChildren(list, {{100, 100}, {200, 50}});
    // Counted in, this child would make the row far wider than the content area, so the expected
    // positions hold only if inactive children are skipped.
    SceneObject* hidden = AddChildren(list, {{999, 999}})[0];
    hidden->SetActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        group->childAlignment = c.alignment;
        group->Arrange();
        ExpectRect(ScreenRectOf(items[0]), {c.firstX, c.y}, {100, 100});
        // The same sums for the 50-high item: 1380 - 50 at the top, 920 + (460 - 50) / 2 = 1125 in
        // the middle.
        float secondY = c.alignment == Alignment::UpperLeft    ? 1330
                        : c.alignment == Alignment::LowerRight ? 920
                                                               : 1125;
        ExpectRect(ScreenRectOf(items[1]), {c.firstX + 115, secondY}, {200, 50});
    }
    group->Arrange(); // arranging again changes nothing
    ExpectRect(ScreenRectOf(items[1]), {575 + 115, 920}, {200, 50});
}

// The first item hangs from the top edge less the padding, 1000 - 50 = 950, so its min y is 850.
// The next starts 10 lower and is 120 high: 850 - 10 - 120 = 720. Each item is centred by its own
// width, so the 300-wide one begins at x 50.
TEST_F(UiLayoutGroups, VerticalColumnsRunTopToBottomInTheLateUpdate) {
    SceneObject* list = MakeElement("List", MakeCanvas(), {0, 0}, {400, 1000});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->padding.top = 50;
    group->childAlignment = Alignment::UpperCenter;
    auto items = AddChildren(list, {{300, 100}, {200, 120}, {400, 80}});
    Frame(); // the group starts and arranges in its late update
    ExpectRect(ScreenRectOf(items[0]), {50, 850}, {300, 100});
    ExpectRect(ScreenRectOf(items[1]), {100, 720}, {200, 120});
    ExpectRect(ScreenRectOf(items[2]), {0, 630}, {400, 80});

    items[0]->SetActive(false); // the others close up at the next late update
    Frame();
    ExpectRect(ScreenRectOf(items[1]), {100, 830}, {200, 120});
}

// Cells take cellSize whatever the children's own size, here 1 x 1. Rows fill from the left and
// run downwards: the first row's min y is 500 - 5 - 120 = 375, and the next is 120 + 20 lower, at
// 235.
TEST_F(UiLayoutGroups, GridFillsRowsOfCells) {
    // 3 columns of 100 with 15 between fit 340 - 2 * 5 = 330 exactly.
    SceneObject* shop = MakeElement("Shop", MakeCanvas(), {0, 0}, {340, 500});
    auto* grid = shop->AddComponent<GridLayoutGroup>();
    grid->padding = Padding{5, 5, 5, 5};
    grid->cellSize = {100, 120};
    grid->spacing = {15, 20};
    auto items = AddChildren(shop, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    grid->Arrange();
    EXPECT_EQ(grid->Columns(330, 5), 3);
    const Vector2 corners[] = {{5, 375}, {120, 375}, {235, 375}, {5, 235}, {120, 235}};
    for (size_t i = 0; i < items.size(); ++i)
        ExpectRect(ScreenRectOf(items[i]), corners[i], {100, 120}, items[i]->Name());

    // Centred, two fixed columns: a block of 215 x 400 in the middle of 330 x 490.
    grid->fixedColumns = 2;
    grid->childAlignment = Alignment::MiddleCenter;
    grid->Arrange();
    // Five items in two columns make three rows, 3 * 120 + 2 * 20 = 400 high. The block starts at
    // x 5 + (330 - 215) / 2 = 62.5 and its top is at 5 + 490 - 45 = 450, which puts the first row
    // at 330 and the third at 330 - 2 * 140 = 50.
    ExpectRect(ScreenRectOf(items[0]), {62.5f, 330}, {100, 120});
    ExpectRect(ScreenRectOf(items[4]), {62.5f, 50}, {100, 120}); // the short last row starts at the left
}
