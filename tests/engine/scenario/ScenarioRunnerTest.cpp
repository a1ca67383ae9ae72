/*
 * Runs short scripts of taps, drags, frames and scene loads against a live runtime and checks the
 * outcome in the trace and in the scene's components. The fixture writes a small scene to a
 * content folder, loads the catalog, attaches it to the runtime and steps one frame before a test
 * body starts. Most tests then build a Trace, give it to a runner, call Load to parse and Run to
 * play. The components log what reaches them and the trace records those log lines, which ties an
 * input to its effect. The pointer test drives the trace directly, without a runner.
 */
#include "engine/scenario/ScenarioRunner.h"
#include "engine/data/SceneCatalog.h"
#include "engine/platform/PointerReport.h"
#include "engine/scenario/Trace.h"
#include "engine/time/Time.h"
#include "engine/ui/IDragHandler.h"
#include "support/ContentFolder.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace ScenarioTests {

class Counter : public Component {
public:
    int clicks = 0;
    void Clicked() {
        ++clicks;
        Log::Info("Counter: clicked " + std::to_string(clicks));
    }
    // The names given here are what content and trace use: the button's onClick finds "Clicked" by
    // this string, and the inspect entry shows the count under "clicks". Renaming one means
    // changing the scene text or the test as well.
    static void Describe(TypeBuilder<Counter>& type) {
        type.Field("clicks", &Counter::clicks).Method("Clicked", &Counter::Clicked);
    }
};
TypeRegistration<Counter, Component> counterRegistration;

class DragProbe : public Component, public IDragHandler {
public:
    void OnDrag(PointerEventData& data) override {
        // The cast drops the fraction, so the test can compare whole text: a delta of 20.0 is
        // logged as "20", but 19.99 would be logged as "19".
        Log::Info("DragProbe: delta " + std::to_string(static_cast<int>(data.delta.x)) + " " +
                  std::to_string(static_cast<int>(data.delta.y)));
    }
};
TypeRegistration<DragProbe, Component> dragRegistration;

// The button reaches the counter through the id "logic", while scripts reach objects by name path,
// as in Canvas/BuyButton. The drag area is anchored to the lower half of the canvas, and the
// button is moved up by 400 to stay clear of it.
const char* Scene = R"({"type": "scene", "objects": [
  {"id": "logic", "name": "Logic", "components": [{"type": "ScenarioTests.Counter"}]},
  {"id": "canvas", "name": "Canvas", "rectTransform": {}, "components": [{"type": "Engine.Canvas"}],
   "children": [
     {"id": "area", "name": "DragArea", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]},
      "components": [{"type": "Engine.Image"}, {"type": "ScenarioTests.DragProbe"}]},
     {"id": "button", "name": "BuyButton", "rectTransform": {"anchoredPosition": [0, 400], "sizeDelta": [300, 120]},
      "components": [{"type": "Engine.Image"},
                     {"type": "Engine.Button", "fields": {"onClick": [{"target": {"ref": "logic"}, "method": "Clicked"}]}}]}
   ]}
]})";

class Scenario : public RuntimeTest {
protected:
    // The order matters: the base makes the runtime, the files must exist before the catalog loads
    // them, and the catalog must be attached before "Shop" is asked for by name. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        RuntimeTest::SetUp();
        folder.Write("game.json", R"({"bootScene": "Shop", "scenes": ["Shop"]})");
        folder.Write("scenes/Shop.json", Scene);
        ASSERT_TRUE(catalog.Load());
        catalog.Attach(*runtime);
        runtime->LoadScene("Shop");
        Frame();
    }
    ContentFolder folder;
    SceneCatalog catalog;
};

TEST_F(Scenario, TapsAButtonBoundInContentAndDragsOnADragArea) {
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace, 0.02);
    // The indentation, the blank first line and the "#" line are part of the test, since Load has
    // to accept them.
    ASSERT_TRUE(runner.Load(R"(
        # buy twice, then drag on the lower half
        tap Canvas/BuyButton
        tap Canvas/BuyButton
        drag Canvas/DragArea 60 -30 3
        release
        inspect Logic
        frames 2
    )",
                            "shop.script"));
    ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());

    std::vector<std::string> lines;
    for (const auto& entry : trace.OfKind("log"))
        lines.push_back(entry["text"]);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Counter: clicked 2"), 1);
    // The drag passes the threshold on its first move and is delivered from then on.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DragProbe: delta 20 -10"), lines.end());
    auto inspected = trace.OfKind("inspect");
    ASSERT_EQ(inspected.size(), 1u);
    // The scene lists a single component on Logic, yet the counter is found at index 1, so the
    // inspect entry puts another component ahead of it.
    EXPECT_EQ(inspected[0]["components"][1]["fields"]["clicks"], 2);
    EXPECT_TRUE(inspected[0]["activeInHierarchy"].get<bool>());
    auto settings = trace.OfKind("settings");
    // The script has no settings line, so this one entry comes from the end of the run, which its
    // atExit flag confirms.
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_TRUE(settings[0]["atExit"].get<bool>());
    EXPECT_GT(trace.Entries().back()["frame"].get<int>(), 10);
}

TEST_F(Scenario, BadLinesAreErrorsNamingTheLineAndNothingRuns) {
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace);
    const char* script = "tap Canvas/BuyButton\nfly away\ndrag Canvas/DragArea 10\nframes -1\ntap\n";
    EXPECT_FALSE(runner.Load(script, "bad.script"));
    ASSERT_EQ(runner.Errors().size(), 4u);
    EXPECT_NE(runner.Errors()[0].find("bad.script:2: unknown command \"fly\""), std::string::npos);
    EXPECT_NE(runner.Errors()[1].find("bad.script:3:"), std::string::npos);
    EXPECT_FALSE(runner.Run());
    EXPECT_EQ(GetScene().Find("Logic")->GetComponent<Counter>()->clicks, 0);
}

TEST_F(Scenario, AMissingTargetFailsItsLine) {
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace);
    // Load succeeds because a path is looked up only when its line runs; the scene may have
    // changed by then.
    ASSERT_TRUE(runner.Load("frames 1\ntap Canvas/NoSuchButton\ntap Canvas/BuyButton\n", "missing.script"));
    EXPECT_FALSE(runner.Run());
    EXPECT_NE(runner.Errors().at(0).find("missing.script:2: no object at \"Canvas/NoSuchButton\""),
              std::string::npos);
    EXPECT_EQ(GetScene().Find("Logic")->GetComponent<Counter>()->clicks, 0); // stopped at the failure
}

TEST_F(Scenario, ScreenPointsAndSceneLoadsAreTraced) {
    Trace trace(*runtime);
    ScenarioRunner runner(*runtime, trace);
    // The point 540 1360 has to fall on BuyButton, so moving the button in the scene text means
    // changing it here too.
    ASSERT_TRUE(runner.Load("tap 540 1360\nscene Shop\nsettings\n"));
    ASSERT_TRUE(runner.Run());
    EXPECT_EQ(GetScene().Find("Logic")->GetComponent<Counter>()->clicks, 0); // a new scene
    // SetUp loaded Shop as well, but before this trace existed, so only the script's load is
    // counted.
    ASSERT_EQ(trace.OfKind("scene").size(), 1u);
    EXPECT_EQ(trace.OfKind("scene")[0]["name"], "Shop");
    // The new counter starts at 0, so the log entry is the remaining proof that the tap clicked.
    // The kind is tested first so that "text" is read only from log entries.
    EXPECT_TRUE(std::any_of(trace.Entries().begin(), trace.Entries().end(), [](const auto& e) {
        return e["kind"] == "log" && e["text"] == "Counter: clicked 1";
    }));
}

TEST_F(Scenario, APointerLineCarriesTheFrameThatDeliversItsEvent) {
    // A window reports pointer events between frames; the game gets them in the next frame, and
    // that is the frame the trace gives, as it gives for what the event does.
    Trace trace(*runtime);
    Frame();
    const int64_t last = Time::FrameCount();
    trace.WritePointer(PointerReport::Of(PointerReport::Action::Down, 0, {540, 1000}));
    ASSERT_EQ(trace.OfKind("pointer").size(), 1u);
    EXPECT_EQ(trace.OfKind("pointer")[0]["frame"].get<int64_t>(), last + 1);
    // Stepping once shows that the number written in advance is the one the next frame really
    // gets.
    Frame();
    EXPECT_EQ(Time::FrameCount(), last + 1);
}

} // namespace ScenarioTests
