// The drag area's reading, driven by real pointer input through the event system: what a press,
// a steady drag and a drag that began elsewhere leave in DataDelta, Data and Holding.
#include "Template/EventData.h"
#include "support/GameFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using Engine::Vector2;

namespace {

/// A drag area over the upper part of the screen and, below it, a button (a swatch, say).
class EventDataTest : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTests::GameTest::SetUp();
        EventData::McThis = nullptr;
        Engine::SceneObject* canvas = Engine::RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        Engine::SceneObject* areaObject = Element(canvas, "DragArea", {0.0f, 0.25f}, {1.0f, 1.0f});
        areaObject->AddComponent<Engine::Image>();
        area = areaObject->AddComponent<EventData>();
        Engine::SceneObject* button = Element(canvas, "Swatch", {0.0f, 0.0f}, {1.0f, 0.2f});
        button->AddComponent<Engine::Image>();
        button->AddComponent<Engine::Button>();
        area->Holding.Subscribe([this] { ++holds; });
        area->PointerDown.Subscribe([this] { ++downs; });
        Frame();
    }
    static Engine::SceneObject* Element(Engine::SceneObject* canvas, const char* name, Vector2 min,
                                        Vector2 max) {
        Engine::SceneObject* object = Engine::RectTransform::CreateObject(name, canvas);
        auto& rect = static_cast<Engine::RectTransform&>(object->GetTransform());
        rect.SetAnchors(min, max);
        rect.sizeDelta = {0, 0};
        return object;
    }
    static Engine::EventSystem& Events() { return *Engine::EventSystem::Current(); }
    void Press(Vector2 at) {
        pointer = at;
        Events().PointerDown(0, pointer);
    }
    void Move(Vector2 by) {
        pointer += by;
        Events().PointerMove(0, pointer);
    }
    void Release() { Events().PointerUp(0, pointer); }

    EventData* area = nullptr;
    Vector2 pointer{0.0f};
    int holds = 0;
    int downs = 0;
};

} // namespace

TEST_F(EventDataTest, APressReportsNoMovementWhereverThePointerWasBefore) {
    Press({200, 1000});
    Frame();
    Release();
    Frame();
    // The platform reuses the pointer id for a touch far away: the press must not carry the jump.
    Press({900, 1700});
    Frame();
    EXPECT_EQ(area->DataDelta, Vector2(0, 0));
    EXPECT_EQ(area->DataNormal, Vector2(0, 0));
    EXPECT_EQ(downs, 2);
    EXPECT_FALSE(area->Data().dragging);
}

TEST_F(EventDataTest, ASteadyDragKeepsEveryEventAndGoesStaleOnlyWhenTheEventsStop) {
    Press({500, 1000});
    Frame();
    Move({10, 0}); // past the drag threshold: the first drag event
    Frame();
    EXPECT_EQ(area->DataDelta, Vector2(2, 0));
    EXPECT_EQ(area->DataNormal, Vector2(1, 0));
    Vector2 total = area->DataDelta;
    // The same movement every frame, as a steady finger at whole-pixel steps gives.
    for (int frame = 0; frame < 6; ++frame) {
        Move({10, 0});
        Frame();
        EXPECT_EQ(area->DataDelta, Vector2(2, 0)) << "frame " << frame;
        total += area->DataDelta;
    }
    EXPECT_EQ(total, Vector2(14, 0)) << "70 px at Speed 0.2, none of it dropped";
    // Two events in one frame (a mouse reporting faster than the frames) add up.
    Move({6, 0});
    Move({4, -3});
    Frame();
    EXPECT_EQ(area->DataDelta, Vector2(2, -0.6f));
    // The finger rests: the reading is stale at the first update without an event.
    Frame();
    EXPECT_EQ(area->DataDelta, Vector2(0, 0));
    EXPECT_EQ(area->DataNormal, Vector2(0, 0));
    EXPECT_TRUE(area->Data().dragging) << "still held";
}

TEST_F(EventDataTest, HoldingRunsEveryFrameOfADragOnTheAreaUntilTheRelease) {
    Press({500, 1000});
    Move({30, 0});
    Frame();
    holds = 0;
    for (int frame = 0; frame < 4; ++frame)
        Frame(); // held still
    EXPECT_EQ(holds, 4);
    Release();
    Frame();
    Frame();
    EXPECT_EQ(holds, 4);
    EXPECT_FALSE(area->Data().dragging);
    EXPECT_EQ(area->DataDelta, Vector2(0, 0));
}

TEST_F(EventDataTest, ADragThatBeganOnAnotherElementIsNoDragOnTheArea) {
    // First a drag on the area, so the pointer's record has been the area's.
    Press({500, 1000});
    Move({30, 0});
    Frame();
    Release();
    Frame();
    holds = 0;
    // Then a press on the swatch slides up over the area.
    Press({500, 200});
    Frame();
    for (int frame = 0; frame < 5; ++frame) {
        Move({0, 150});
        Frame();
        EXPECT_EQ(area->DataDelta, Vector2(0, 0)) << "frame " << frame;
    }
    EXPECT_FALSE(area->Data().dragging);
    EXPECT_EQ(holds, 0);
    EXPECT_EQ(downs, 1);
    Release();
    Frame();
}

TEST_F(EventDataTest, TheFingerThatPressedFirstOwnsTheAreaUntilItLifts) {
    int ups = 0;
    area->PointerUp.Subscribe([&] { ++ups; });
    Press({500, 1000});
    Move({30, 0});
    Frame();
    // A second finger taps during the stroke, then presses and moves while the first one moves.
    Events().PointerDown(1, {200, 1200});
    Frame();
    Events().PointerUp(1, {200, 1200});
    Move({10, 0});
    Frame();
    EXPECT_EQ(ups, 0) << "the stroke goes on";
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(area->DataDelta, Vector2(2, 0));
    EXPECT_TRUE(area->Data().dragging);
    EXPECT_EQ(area->Data().pointerId, 0);
    Events().PointerDown(1, {200, 1200});
    Frame();
    Events().PointerMove(1, {200, 1400});
    Move({0, 20});
    Frame();
    EXPECT_EQ(area->DataDelta, Vector2(0, 4)) << "only the first finger's movement";
    holds = 0;
    Events().PointerMove(1, {200, 1500});
    Frame();
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(area->DataDelta, Vector2(0, 0)) << "the first finger holds still";

    // The first finger lifts: the stroke ends, and the second finger, which pressed while the area
    // was held, does not take it over; its next press does.
    Release();
    Frame();
    EXPECT_EQ(ups, 1);
    Events().PointerMove(1, {200, 1600});
    Frame();
    EXPECT_EQ(area->DataDelta, Vector2(0, 0));
    Events().PointerUp(1, {200, 1600});
    Frame();
    EXPECT_EQ(ups, 1);
    Events().PointerDown(1, {300, 1000});
    Frame();
    EXPECT_EQ(downs, 2);
    Events().PointerMove(1, {340, 1000});
    Frame();
    EXPECT_EQ(area->DataDelta, Vector2(8, 0));
    Events().PointerUp(1, {340, 1000});
    Frame();
    EXPECT_EQ(ups, 2);
}
