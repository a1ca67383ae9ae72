// Picking through the screens' pointer targets must find the element the walk over every canvas
// finds, on the shipped chair level's screens, whatever is shown, moved or switched off.
#include "support/ShippedGameFixture.h"

#include "engine/core/Scene.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/Trace.h"
#include "engine/services/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerTargets.h"

#include <functional>

using namespace Engine;

namespace {

// Drives the chair level from the menu to the shop with short scripts, then edits the live scene
// one case at a time. In each state a grid of points is put to both RaycastUI and RaycastUIByWalk,
// with the walk's answer taken as the expected one. The cases share one scene and are not undone,
// so each starts from what the earlier ones left and their order matters.
class PointerTargetPicking : public GameTests::ShippedGameTest {
protected:
    // Throws on a path that finds nothing, so a renamed object fails the test at the edit instead
    // of leaving a case that changes nothing.
    SceneObject& Object(const std::string& path) {
        SceneObject* object = runtime->ActiveScene().Find(path);
        if (!object) throw std::runtime_error("no object at " + path);
        return *object;
    }
    // Steps at 1/60 s, so "frames 30" is half a second. A failed ASSERT returns from this helper
    // only; the test goes on to its next check with the failure recorded.
    void Play(const std::string& script) {
        Trace trace(*runtime);
        ScenarioRunner runner(*runtime, trace, 1.0 / 60.0);
        ASSERT_TRUE(runner.Load(script)) << ::testing::PrintToString(runner.Errors());
        ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());
    }
    // Every 40 reference pixels over the screen and a margin around it; returns how many points
    // hit an element.
    int ExpectSameEverywhere(const std::string& when) {
        EventSystem& events = *EventSystem::Current();
        int hits = 0;
        // 52 rows of 31 points, 1612 in all, each raycast twice. The 60 pixel margin also covers
        // points where a press falls outside the screen.
        for (float y = -60; y <= 1980; y += 40) {
            for (float x = -60; x <= 1140; x += 40) {
                SceneObject* walked = events.RaycastUIByWalk({x, y});
                SceneObject* picked = events.RaycastUI({x, y});
                if (walked) ++hits;
                // Compares identity, so null against an element is a mismatch too. The first one
                // ends the scan: one bad state gives one failure, and the count returned is then
                // partial.
                if (picked != walked) {
                    ADD_FAILURE() << when << " at (" << x << ", " << y << "): picked "
                                  << (picked ? picked->Path() : "nothing") << ", the walk "
                                  << (walked ? walked->Path() : "nothing");
                    return hits;
                }
            }
        }
        return hits;
    }
};

} // namespace

TEST_F(PointerTargetPicking, FindsWhatTheWalkFindsAsScreensComeAndGo) {
    Random::Seed(1);
    runtime->LoadScene("ChairLevel1");
    runtime->Step(1.0 / 60.0);
    // Two searches that both found nothing would agree at each point, so at least one hit is
    // required.
    EXPECT_GT(ExpectSameEverywhere("the menu"), 0);

    // Nothing changed between presses: the lists are not built again.
    size_t rebuilds = EventSystem::Current()->Targets().Rebuilds();
    ExpectSameEverywhere("the menu again");
    // The count was read after the first grid, so building done there is allowed; the second
    // grid's 1612 picks must add none.
    EXPECT_EQ(EventSystem::Current()->Targets().Rebuilds(), rebuilds);

    Play("frames 20\ntap Canvas/Menu/StartButton\nframes 30\n");
    EXPECT_GT(ExpectSameEverywhere("the order screen"), 0);
    Play("tap GUI/Screens/OrderScreen/ConfirmButton\nframes 60\n");
    EXPECT_GT(ExpectSameEverywhere("the shop"), 0);

    const std::string screens = "GUI/Screens/";
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The lambdas run later, in the loop below, and in this order.
    const std::vector<Case> cases = {
        {"every screen shown",
         [&] {
             for (const char* name : {"OrderScreen", "ShopScreen", "PaintingScreen", "FinalScreen"})
                 Object(screens + name).SetActive(true);
         }},
        {"the shop hidden", [&] { Object(screens + "ShopScreen").SetActive(false); }},
        {"the painting screen moved to the front",
         [&] { Object(screens + "PaintingScreen").SetSiblingIndex(0); }},
        {"the buy button moved onto the painting screen",
         [&] {
             // An earlier case hid the shop, so it is shown again before its button changes
             // parent.
             Object(screens + "ShopScreen").SetActive(true);
             Object(screens + "ShopScreen/BuyButton").SetParent(&Object(screens + "PaintingScreen"), false);
         }},
        {"the drag area's graphic switched off",
         [&] {
             for (const auto& component : Object(screens + "PaintingScreen/DragArea").Components())
                 if (auto* graphic = ComponentCast::To<Graphic>(component.get())) graphic->SetEnabled(false);
         }},
        {"every graphic of the shop stops taking rays",
         [&] {
             // The buy button now hangs under PaintingScreen, so this walk misses it and it keeps
             // its raycastTarget.
             Object(screens + "ShopScreen").Walk([](SceneObject& object) {
                 for (const auto& component : object.Components())
                     if (auto* graphic = ComponentCast::To<Graphic>(component.get()))
                         graphic->raycastTarget = false;
             });
         }},
        {"the menu canvas sorted below the screens",
         [&] {
             // Reverses the canvases' order while keeping different values different: 0 becomes -1
             // and 5 becomes -6.
             for (Canvas* canvas : runtime->ActiveScene().FindAll<Canvas>())
                 canvas->sortOrder = -canvas->sortOrder - 1;
         }},
        {"the screens destroyed but the final one",
         [&] {
             for (const char* name : {"OrderScreen", "ShopScreen", "PaintingScreen"})
                 Object::Destroy(&Object(screens + name));
             runtime->Step(1.0 / 60.0);
         }},
    };
    for (const Case& c : cases) {
        c.change();
        // Only the last case steps a frame after its edit; for the others, picking must notice the
        // change at the next raycast. Hits are not required here, only agreement.
        ExpectSameEverywhere(c.name);
    }
}
