/*
 * Drives the painting screen: its next-part and next-stage buttons, its colour swatches and the
 * bar that shows the painted share. The fixture starts a level, switches to the painting stage and
 * writes the screen's three events to one log, so a test can check their order and what the screen
 * looked like when they came. The screen adds its handlers when shown and removes them when left,
 * so switching back and forth must not pile them up.
 */
#include "game/Velmora/GUI/ScreensFixture.h"

#include <cmath>
#include <limits>

using namespace ScreensTests;
using ::testing::ElementsAre;
using Velmora::Presenter::GUI::PaintingGUIPresenter;
using Velmora::Presenter::GUI::PaintingPercentageBar;

namespace {

class ScreensPainting : public ScreensTest {
protected:
    // The handlers are added after the switch and one frame, so the log holds only what a test
    // does itself.
    void SetUp() override {
        ScreensTest::SetUp();
        StartLevel(100);
        rootGUI->SwitchTo(GUI::Painting);
        Frame();
        painting->NextPartButtonPressed.Subscribe([this] {
            // Fill and button are read while the event is being raised, which tells whether the
            // screen changes them before or after its handlers run. The number has six decimals,
            // so a half reads "0.500000".
            events.push_back("NextPart fill " + std::to_string(FillScale().x) +
                             (NextPartShown() ? " shown" : " hidden"));
        });
        painting->SprayColorSelected.Subscribe([this](Engine::Color color) {
            // Any colour other than the two swatches gives "?", which fails the comparison.
            events.push_back(color == Engine::Color(1, 0, 0, 1)   ? "Red"
                             : color == Engine::Color(0, 0, 1, 1) ? "Blue"
                                                                  : "?");
        });
        painting->NextStage.Subscribe([this] { events.push_back("NextStage"); });
    }
    Engine::SceneObject& PaintingObject(const std::string& path) {
        return Object("Canvas/GUI/Painting/" + path);
    }
    // The x axis is the filled share; y and z are not the bar's to change.
    Engine::Vector3 FillScale() { return PaintingObject("Bar/Fill").GetTransform().LocalScale(); }
    bool NextPartShown() { return PaintingObject("NextPart").ActiveSelf(); }
    std::vector<std::string> events;
};

} // namespace

TEST_F(ScreensPainting, TheNextPartPressAsksFirstThenEmptiesTheBarAndHidesTheButton) {
    ASSERT_EQ(painting->PaintingBar(), PaintingObject("Bar").GetComponent<PaintingPercentageBar>());
    EXPECT_EQ(painting->PaintingBar()->GUI(), GUI::None);
    Tap(PaintingObject("NextPart"));
    // The bar was still half full and the button shown when the event came, so handlers can read
    // the old state; both change afterwards.
    EXPECT_THAT(events, ElementsAre("NextPart fill 0.500000 shown"));
    EXPECT_EQ(FillScale(), Engine::Vector3(0, 1, 1));
    EXPECT_FALSE(NextPartShown());

    painting->ShowNextDetailButton();
    // Showing a button that is already shown must not add a handler: the next tap brings one event
    // more, not two.
    painting->ShowNextDetailButton();
    EXPECT_TRUE(NextPartShown());
    Tap(PaintingObject("NextPart"));
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ScreensPainting, TheBarClampsItsFillAndKeepsTheOtherAxes) {
    // Unusual values on y and z, so that a fill which sets those axes to 1 is noticed.
    PaintingObject("Bar/Fill").GetTransform().SetLocalScale(Engine::Vector3(0.5f, 2.0f, 3.0f));
    Engine::Log::ClearEntries();
    struct Case {
        float value;
        float shown;
    };
    // The order matters: the last case expects 1 because the infinity before it left the fill
    // there.
    const Case cases[] = {{1.3f, 1.0f},
                          {-0.2f, 0.0f},
                          {0.25f, 0.25f},
                          {std::numeric_limits<float>::infinity(), 1.0f},
                          {std::nanf(""), 1.0f}}; // not a number: refused, the fill stays
    for (const Case& c : cases) {
        painting->PaintingBar()->Fill(c.value);
        EXPECT_EQ(FillScale(), Engine::Vector3(c.shown, 2.0f, 3.0f)) << c.value;
    }
    // Values out of range are clamped without a word; only the one that is not a number warns.
    EXPECT_EQ(Engine::Log::Count(Engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(Engine::Log::Contains(
        "Velmora.Presenter.GUI.PaintingPercentageBar: Fill was given a value that is not a number"));
}

TEST_F(ScreensPainting, ShowingTheScreenAgainLeavesOneHandlerPerSwatchAndButton) {
    auto& nextStage = *PaintingObject("NextStage").GetComponent<Engine::Button>();
    auto& nextPart = *PaintingObject("NextPart").GetComponent<Engine::Button>();
    nextStage.onClick.AddAuthored(order, "OnNextStageButtonPressed"); // authored listeners are kept
    int orders = 0;
    order->OrderReceived.Subscribe([&] { ++orders; });
    // Leaves the screen and returns twice, and each return is a chance to add a second handler.
    for (GUI gui : {GUI::Final, GUI::Painting, GUI::OrderReceiving, GUI::Painting})
        rootGUI->SwitchTo(gui);
    Frame();
    Tap(PaintingObject("Swatches/Red"));
    Tap(PaintingObject("Swatches/Blue"));
    Tap(nextStage); // before anything was painted
    // A doubled handler would show here as a repeated entry.
    EXPECT_THAT(events, ElementsAre("Red", "Blue", "NextStage"));
    // The authored listener answers the same press as the screen's own handler.
    EXPECT_EQ(orders, 1);
    EXPECT_EQ(nextStage.onClick.RuntimeCount(), 1u);
    EXPECT_EQ(nextPart.onClick.RuntimeCount(), 1u);

    rootGUI->SwitchTo(GUI::Final);
    EXPECT_EQ(nextStage.onClick.RuntimeCount(), 0u);
    EXPECT_EQ(nextPart.onClick.RuntimeCount(), 0u);
    // Leaving the screen clears only the handlers added at run time.
    EXPECT_EQ(nextStage.onClick.Authored().size(), 1u);
    for (const char* swatch : {"Red", "Blue"}) {
        EXPECT_EQ(PaintingObject(std::string("Swatches/") + swatch)
                      .GetComponent<Velmora::Presenter::GUI::SprayListItem>()
                      ->Clicked.Count(),
                  0u)
            << swatch;
    }
}

TEST_F(ScreensPainting, AScreenWithoutABarWarnsAndStillHandlesTheNextPartPress) {
    AddObjects(
        R"([{"name": "Bare", "rectTransform": {}, "components": [{"type": "Velmora.Presenter.GUI.PaintingGUIPresenter",
        "fields": {"nextPartButton": {"ref": "part"}}}],
      "children": [{"name": "Nested", "rectTransform": {}, "children": [
                     {"name": "Deep", "rectTransform": {}, "components": [{"type": "Velmora.Presenter.GUI.PaintingPercentageBar"}]}]},
                   {"id": "part", "name": "Part", "rectTransform": {}, "components": [{"type": "Engine.Button"}]}]}])");
    auto* bare = GetScene().Find("Bare")->GetComponent<PaintingGUIPresenter>();
    EXPECT_EQ(bare->GUI(), GUI::Painting);
    EXPECT_EQ(bare->PaintingBar(), nullptr); // only direct children count
    EXPECT_TRUE(Engine::Log::Contains(
        "Velmora.Presenter.GUI.PaintingGUIPresenter: There is no PaintingPercentageBar component."));
    EXPECT_TRUE(Engine::Log::Contains(
        "Velmora.Presenter.GUI.PaintingPercentageBar: There is no RectTransform child."));
    // This bar has no child to scale, so the call has to do nothing.
    GetScene().Find("Bare/Nested/Deep")->GetComponent<PaintingPercentageBar>()->Fill(0.5f);
    // Called directly, with no bar to empty; the button must be hidden all the same.
    bare->OnNextPartButtonPressed();
    EXPECT_FALSE(GetScene().Find("Bare/Part")->ActiveSelf());
}
