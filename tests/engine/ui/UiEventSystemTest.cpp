/*
 * Sends presses, moves and releases through the UI event system and compares the handler calls
 * with an exact expected list. Recorders made by the fixture write entries such as "Front.Down#0",
 * which is tag, event and pointer id, into one shared log, so the order across elements is checked
 * too. Tests clear that log between steps. Calls made directly on Events() only queue input, which
 * is delivered in the next frame.
 */
#include "engine/ui/UiFixture.h"

#include <stdexcept>

using namespace Engine;
using namespace EngineTests;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Takes clicks but neither presses nor drags, so those pass on to a parent that handles them.
class ClickCounter : public Component, public IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

class ThrowingHandler : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
};

} // namespace

using UiEventSystem = UiTest;

TEST_F(UiEventSystem, TheTopmostElementTakesTheClick) {
    SceneObject* canvas = MakeCanvas();
    MakeHandler("Back", canvas, {0, 0}, {500, 500});
    UiRecorder* front = MakeHandler("Front", canvas, {100, 100}, {500, 500}); // the later sibling
    // The point lies inside both squares, so only the stacking order decides who gets the press.
    Tap({200, 200});
    EXPECT_THAT(Calls(), ElementsAre("Front.Down#0", "Front.Up#0", "Front.Click#0"));

    Calls().clear();
    front->GetSceneObject().SetSiblingIndex(0); // now beneath
    Tap({200, 200});
    EXPECT_THAT(Calls(), ElementsAre("Back.Down#0", "Back.Up#0", "Back.Click#0"));

    Calls().clear();
    front->GetSceneObject().SetSiblingIndex(1);
    MakeHandler("Child", &front->GetSceneObject(), {50, 50}, {10, 10}); // children over their parent
    // The child sits at (50, 50) inside a parent at (100, 100), so it covers 150 to 160 on both
    // axes and 155 hits it.
    Tap({155, 155});
    EXPECT_THAT(Calls(), ElementsAre("Child.Down#0", "Child.Up#0", "Child.Click#0"));
}

TEST_F(UiEventSystem, CanvasesStackBySortOrderThenSceneOrder) {
    // The popup is created first but has the higher sort order, so creation order alone would give
    // the wrong winner.
    SceneObject* popup = MakeCanvas("Popup", 5);
    SceneObject* hud = MakeCanvas("Hud", 0);
    MakeHandler("PopupButton", popup, {0, 0}, {100, 100});
    MakeHandler("HudButton", hud, {0, 0}, {100, 100});
    Tap({50, 50});
    EXPECT_THAT(Calls(), ElementsAre("PopupButton.Down#0", "PopupButton.Up#0", "PopupButton.Click#0"));

    Calls().clear();
    hud->GetComponent<Canvas>()->sortOrder = 5; // a tie: the later canvas in the scene is on top
    Tap({50, 50});
    EXPECT_THAT(Calls(), ElementsAre("HudButton.Down#0", "HudButton.Up#0", "HudButton.Click#0"));

    Calls().clear();
    hud->GetComponent<Canvas>()->SetEnabled(false); // a disabled canvas catches nothing
    Tap({50, 50});
    EXPECT_THAT(Calls(), ElementsAre("PopupButton.Down#0", "PopupButton.Up#0", "PopupButton.Click#0"));
}

TEST_F(UiEventSystem, EventsGoUpToTheNearestParentThatHandlesThem) {
    SceneObject* canvas = MakeCanvas();
    UiRecorder* button = MakeHandler("Button", canvas, {0, 0}, {400, 200});
    SceneObject* label = MakeElement("Label", &button->GetSceneObject(), {10, 10}, {100, 50});
    label->AddComponent<Image>();
    // Pressed on the label, released on another part of the same button: one click.
    Down({20, 20});
    // (300, 150) is outside the label but still on the button. Press and release are compared by
    // the element that handles them, so this counts as a click although different graphics were
    // hit.
    Up({300, 150});
    EXPECT_THAT(Calls(), ElementsAre("Button.Down#0", "Button.Up#0", "Button.Click#0"));
}

TEST_F(UiEventSystem, ADisabledHandlerGetsNothingAndItsGraphicStillBlocks) {
    SceneObject* canvas = MakeCanvas();
    MakeHandler("Below", canvas, {0, 0}, {500, 500});
    UiRecorder* above = MakeHandler("Above", canvas, {0, 0}, {500, 500});
    auto* image = above->GetComponent<Image>();
    // Only the recorder is switched off. The image stays and still stops the pointer, so neither
    // this element nor the one below hears of the tap.
    above->SetEnabled(false);
    Tap({100, 100});
    EXPECT_THAT(Calls(), IsEmpty());

    // With nothing on it catching the pointer, the press goes to what lies beneath.
    image->raycastTarget = false;
    Tap({100, 100});
    EXPECT_THAT(Calls(), ElementsAre("Below.Down#0", "Below.Up#0", "Below.Click#0"));

    Calls().clear();
    image->raycastTarget = true;
    above->SetEnabled(true);
    // Image and recorder are both on again, so it is the inactive object alone that lets the tap
    // through.
    above->GetSceneObject().SetActive(false);
    Tap({100, 100});
    EXPECT_THAT(Calls(), ElementsAre("Below.Down#0", "Below.Up#0", "Below.Click#0"));
}

TEST_F(UiEventSystem, ADragPastTheThresholdStaysWithTheElementThatTookIt) {
    SceneObject* canvas = MakeCanvas();
    UiRecorder* slider = MakeHandler("Slider", canvas, {0, 0}, {200, 200});
    MakeHandler("Other", canvas, {500, 0}, {200, 200});
    EXPECT_FLOAT_EQ(Events().DragThreshold(), 10.0f);

    Down({100, 100});
    // The recorder keeps the event data of its last press; without one the reference below would
    // have nothing to bind to.
    ASSERT_NE(slider->record, nullptr);
    PointerEventData& record = *slider->record; // the live record: it changes as the pointer moves
    MoveTo({106, 106});                         // 8.5 away: under the threshold
    EXPECT_FALSE(record.dragging);
    EXPECT_TRUE(record.eligibleForClick);
    EXPECT_EQ(record.delta, Vector2(6, 6));

    MoveTo({110, 110}); // 14 away
    // The distance from the press is about 14.1, over the threshold of 10. This one move brings
    // both BeginDrag and the first Drag, and the click is lost for good.
    EXPECT_TRUE(record.dragging);
    EXPECT_FALSE(record.eligibleForClick);
    EXPECT_EQ(record.dragged, &slider->GetSceneObject());
    MoveTo({600, 100}); // over the other element
    // The delta is measured from the previous move, (110, 110), while pressPosition stays where
    // the press began.
    EXPECT_EQ(record.delta, Vector2(490, -10));
    EXPECT_EQ(record.pressPosition, Vector2(100, 100));
    // The release goes to the slider although the pointer is over the other element, and Up comes
    // before EndDrag.
    Up({600, 100});
    EXPECT_THAT(Calls(), ElementsAre("Slider.Down#0", "Slider.BeginDrag#0", "Slider.Drag#0", "Slider.Drag#0",
                                     "Slider.Up#0", "Slider.EndDrag#0"));
    EXPECT_FALSE(record.dragging);
    EXPECT_FALSE(record.isDown);
    // The record outlives the release and stays the one kept for this pointer id, which is why the
    // reference could still be read above.
    EXPECT_EQ(&record, Events().Pointer(0));
}

TEST_F(UiEventSystem, APressCarriesNoMovementWhereverThePointerWasLastSeen) {
    UiRecorder* area = MakeHandler("Area", MakeCanvas(), {0, 0}, {1000, 1000});
    Down({100, 100});
    ASSERT_NE(area->record, nullptr);
    PointerEventData& record = *area->record;
    EXPECT_EQ(record.delta, Vector2(0, 0)); // the very first event
    Up({100, 100});
    // The same pointer id comes down far away (a reused finger id, a mouse moved unpressed).
    Down({700, 400});
    EXPECT_EQ(record.delta, Vector2(0, 0));
    EXPECT_EQ(record.position, Vector2(700, 400));
    MoveTo({703, 396});
    EXPECT_EQ(record.delta, Vector2(3, -4)); // moves after the press measure from it
}

TEST_F(UiEventSystem, ADragTakenByAParentEndsTheChildsClick) {
    // A scrolling list that handles drags, holding an item that handles clicks only.
    UiRecorder* list = MakeHandler("List", MakeCanvas(), {0, 0}, {500, 1000});
    SceneObject* item = MakeElement("Item", &list->GetSceneObject(), {0, 0}, {500, 100});
    auto* clicks = item->AddComponent<ClickCounter>();
    Down({50, 50});
    MoveTo({50, 150});
    // The pointer is back over the item when it is released, so only the drag taken by the list
    // can be what prevents the click.
    Up({50, 60});
    EXPECT_EQ(clicks->clicks, 0);
    EXPECT_THAT(Calls(),
                ElementsAre("List.Down#0", "List.BeginDrag#0", "List.Drag#0", "List.Up#0", "List.EndDrag#0"));

    Down({50, 50});
    MoveTo({55, 50}); // a wobble under the threshold keeps the click
    // The release lands exactly 10 units from the press and still counts as a click.
    Up({50, 60});
    EXPECT_EQ(clicks->clicks, 1);
}

TEST_F(UiEventSystem, AReleaseOffThePressedElementIsNoClick) {
    SceneObject* canvas = MakeCanvas();
    MakeHandler("A", canvas, {0, 0}, {100, 100});
    MakeHandler("B", canvas, {200, 0}, {100, 100});
    Down({50, 50});
    Up({250, 50}); // on another element
    Down({50, 50});
    Up({900, 900}); // on empty screen
    EXPECT_THAT(Calls(), ElementsAre("A.Down#0", "A.Up#0", "A.Down#0", "A.Up#0"));
}

TEST_F(UiEventSystem, APressOnEmptyScreenGoesToThePickedWorldObject) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* panel = MakeElement("Panel", canvas, {0, 0}, {1080, 300});
    panel->AddComponent<Image>(); // handles nothing, but is on the screen

    SceneObject* chair = SceneObject::Create("Chair");
    chair->AddComponent<UiRecorder>()->tag = "Chair";
    SceneObject* leg = SceneObject::Create("Leg", chair);
    std::vector<Vector2> picks;
    // The picker returns the leg, which handles nothing itself, so the press has to climb to its
    // parent just as it does among UI elements.
    Events().SetWorldPicker([&](Vector2 point) {
        picks.push_back(point);
        return leg;
    });

    Down({500, 1000});
    EXPECT_THAT(picks, ElementsAre(Vector2(500, 1000)));
    ASSERT_THAT(Calls(), ElementsAre("Chair.Down#0"));
    const PointerEventData* record = Events().Pointer(0);
    // The record names the object that took the press, the chair, and not the leg that was picked.
    EXPECT_EQ(record->pressed, chair);
    Up({500, 1000});
    EXPECT_THAT(Calls(), ElementsAre("Chair.Down#0", "Chair.Up#0", "Chair.Click#0"));

    Calls().clear();
    picks.clear();
    Tap({500, 100}); // on the panel: the screen keeps it
    EXPECT_THAT(picks, IsEmpty());
    EXPECT_THAT(Calls(), IsEmpty());
    // The raycast reports the graphic that was hit, whether or not anything on it handles events.
    EXPECT_EQ(Events().RaycastUI({500, 100}), panel);
}

TEST_F(UiEventSystem, AWorldPickerBoundToAnOwnerStopsWithIt) {
    SceneObject* camera = SceneObject::Create("Camera");
    int picks = 0;
    Events().SetWorldPicker(
        [&](Vector2) {
            ++picks;
            return nullptr;
        },
        camera);
    Tap({1, 1});
    Object::Destroy(camera);
    // Destruction happens at the end of a frame, so the second tap has to wait for it. That tap
    // must not reach the picker, which leaves the count at the one pick of the first.
    Frame();
    Tap({1, 1});
    EXPECT_EQ(picks, 1);
}

TEST_F(UiEventSystem, InputIsDeliveredInTheInputPhaseBeforeUpdates) {
    SceneObject* canvas = MakeCanvas();
    MakeHandler("Button", canvas, {0, 0}, {100, 100});
    SceneObject::Create("Game")->AddComponent<Probe>()->tag = "game";
    // Gets the probe's first-frame calls out of the way, so that the log below holds only the
    // press and one update.
    Frame();
    Calls().clear();

    Events().PointerDown(0, {50, 50});
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(Events().QueuedCount(), 1u);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("Button.Down#0", "game.Update"));
}

TEST_F(UiEventSystem, PointersAreIndependent) {
    SceneObject* canvas = MakeCanvas();
    UiRecorder* left = MakeHandler("Left", canvas, {0, 0}, {500, 500});
    UiRecorder* right = MakeHandler("Right", canvas, {580, 0}, {500, 500});
    Events().PointerDown(1, {100, 100});
    Events().PointerDown(2, {700, 100});
    Events().PointerMove(1, {100, 300});
    Events().PointerMove(2, {700, 300});
    Events().PointerUp(1, {100, 300});
    // All five events are delivered in this one frame, in the order they were queued. Each pointer
    // moved 200 units from its own press, so each starts its own drag.
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("Left.Down#1", "Right.Down#2", "Left.BeginDrag#1", "Left.Drag#1",
                                     "Right.BeginDrag#2", "Right.Drag#2", "Left.Up#1", "Left.EndDrag#1"));
    ASSERT_NE(left->record, right->record);
    EXPECT_FALSE(left->record->dragging);
    // Pointer 2 was never released, and the end of the other drag must not have touched it.
    EXPECT_TRUE(right->record->dragging);
    EXPECT_EQ(right->record->pointerId, 2);
}

TEST_F(UiEventSystem, BadInputIsLoggedAndDoesNotBreakLaterInput) {
    SceneObject* button = MakeElement("Button", MakeCanvas(), {0, 0}, {100, 100});
    button->AddComponent<Image>();
    button->AddComponent<ThrowingHandler>(); // before the recorder, which must still get the press
    button->AddComponent<UiRecorder>()->tag = "Button";

    Up({50, 50});                                    // a release without a press
    Events().PointerDown(0, {std::nanf(""), 50.0f}); // not a point
    Down({50, 50});                                  // one handler throws; the other still runs
    Down({60, 60}); // a press without the release of the last one, which ends it without a click
    Up({60, 60});
    EXPECT_THAT(Calls(), ElementsAre("Button.Down#0", "Button.Up#0", "Button.Down#0", "Button.Up#0",
                                     "Button.Click#0"));
    // One warning each for the stray release, the NaN position and the press that came without a
    // release.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 3u);
    // One error for each of the two valid presses, as the throwing handler runs both times.
    EXPECT_EQ(Log::Count(LogLevel::Error), 2u);
}

TEST_F(UiEventSystem, EachRuntimeHasItsOwnEventSystem) {
    EventSystem* first = EventSystem::Current();
    first->SetDragThreshold(40);
    first->PointerDown(3, {1, 1});
    Frame();
    ASSERT_NE(first->Pointer(3), nullptr);

    // The first event system goes with its runtime, so the pointer first is not used from here on.
    runtime.reset();
    EXPECT_EQ(EventSystem::Current(), nullptr);
    runtime = std::make_unique<Runtime>();
    EventSystem* second = EventSystem::Current();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Pointer(3), nullptr);
    // The 40 set earlier belonged to the old system; a new one starts with the default threshold
    // and knows no pointers.
    EXPECT_FLOAT_EQ(second->DragThreshold(), 10.0f);
    EXPECT_EQ(EventSystem::Current(), second);
}
