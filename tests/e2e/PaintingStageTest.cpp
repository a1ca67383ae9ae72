// The painting stage of the shipped chair levels as a player meets it: the can follows the finger
// one to one on screen and never leaves it, holding the can on a side keeps the view turning, and
// the screen shows the picked colour, a first hint, the bar's percentage and a button that pops in.
#include "Template/EventData.h"
#include "Velmora/Component/DragHint.h"
#include "Velmora/Component/PopIn.h"
#include "Velmora/Presenter/GUI/SprayListItem.h"
#include "Velmora/Presenter/Spraycan.h"
#include "support/ShippedGameFixture.h"

#include "engine/camera/Camera.h"
#include "engine/data/SceneCatalog.h"
#include "engine/math/Mathf.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/StrokePainter.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/services/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;

namespace {

const std::string Screen = "GUI/Screens/PaintingScreen/";

class PaintingStage : public GameTests::ShippedGameTest {
protected:
    void Open(const std::string& scene) {
        Engine::Random::Seed(2);
        runtime->LoadScene(scene);
        runtime->Step(1.0 / 60.0);
        trace = std::make_unique<Engine::Trace>(*runtime);
        runner = std::make_unique<Engine::ScenarioRunner>(*runtime, *trace, 1.0 / 60.0);
        // Straight to painting with the chair as it came; the camera settles on the chair.
        Play("frames 20\ntap Canvas/Menu/StartButton\nframes 30\ntap GUI/Screens/OrderScreen/ConfirmButton\n"
             "frames 60\ntap GUI/Screens/ShopScreen/NextButton\nframes 70\n");
        can = runtime->ActiveScene().FindFirst<Velmora::Presenter::Spraycan>();
        ASSERT_NE(can, nullptr);
    }
    void TearDown() override {
        runner.reset();
        trace.reset();
        ShippedGameTest::TearDown();
    }
    void Play(const std::string& script) {
        ASSERT_TRUE(runner->Load(script)) << ::testing::PrintToString(runner->Errors());
        ASSERT_TRUE(runner->Run()) << ::testing::PrintToString(runner->Errors());
    }
    SceneObject& Find(const std::string& path) {
        SceneObject* object = runtime->ActiveScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    /// A world point on screen, in reference pixels (origin bottom left).
    static Vector2 OnScreen(const Vector3& world) {
        Engine::Camera* camera = Engine::Camera::Main();
        Vector3 screen = camera->WorldToScreenPoint(world);
        EXPECT_GT(screen.z, 0.0f);
        return Vector2(screen.x, screen.y) * (1080.0f / Engine::Camera::ScreenSize().x);
    }
    Vector2 CanOnScreen() { return OnScreen(can->GetTransform().Position()); }
    /// The screen box of a drawn part: its mesh bounds' corners, projected.
    static Engine::MeshBounds OnScreenBounds(Engine::MeshRenderer& renderer) {
        Engine::MeshBounds screen;
        auto* filter = renderer.GetComponent<Engine::MeshFilter>();
        if (!filter || !filter->GetMesh()) return screen;
        const Engine::MeshBounds local = filter->GetMesh()->Bounds();
        const Engine::Matrix4 toWorld = renderer.GetTransform().LocalToWorldMatrix();
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                      (corner & 4) ? local.max.z : local.min.z);
            Vector2 at = OnScreen(Vector3(toWorld * Engine::Vector4(p, 1.0f)));
            screen.Encapsulate(Vector3(at, 0.0f));
        }
        return screen;
    }
    /// An element's screen rectangle in reference pixels.
    Engine::Rect RectOf(const std::string& path) {
        return static_cast<Engine::RectTransform&>(Find(path).GetTransform()).ScreenRect();
    }
    float CameraYaw() { return Engine::Camera::Main()->GetTransform().EulerAngles().y; }

    std::unique_ptr<Engine::Trace> trace;
    std::unique_ptr<Engine::ScenarioRunner> runner;
    Velmora::Presenter::Spraycan* can = nullptr;
};

class EveryLevelsPaintingStage : public PaintingStage, public ::testing::WithParamInterface<std::string> {};
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelsPaintingStage,
                         ::testing::Values("ChairLevel1", "ChairLevel2", "ChairLevel3"));

} // namespace

TEST_P(EveryLevelsPaintingStage, TheCanMovesOnScreenAsFarAsTheFingerAndItsWholeRangeStaysOnScreen) {
    Open(GetParam());
    // Drags that keep the can inside its limits, each from where the last one left it.
    const Vector2 drags[] = {{200, 0}, {0, 150}, {-150, -100}, {-120, -250}};
    for (Vector2 drag : drags) {
        Vector2 before = CanOnScreen();
        Play("drag " + Screen + "DragArea " + std::to_string(drag.x) + " " + std::to_string(drag.y) +
             " 20\nrelease\nframes 2\n");
        Vector2 moved = CanOnScreen() - before;
        EXPECT_NEAR(glm::length(moved), glm::length(drag), 0.15f * glm::length(drag))
            << "a drag of " << drag.x << ", " << drag.y << " moved the can by " << moved.x << ", " << moved.y;
        EXPECT_GT(glm::dot(moved, drag), 0.95f * glm::length(moved) * glm::length(drag)) << "the same way";
    }

    // The can's whole range lies on screen, above the palette and the buttons and below the bar,
    // and so does the spot the spray lands on.
    const float paletteTop =
        std::max(RectOf(Screen + "SwatchBack").Max().y, RectOf(Screen + "NextStageButton").Max().y);
    const float barBottom = RectOf(Screen + "BarBack").min.y;
    auto* stroke = can->GetSceneObject().GetComponent<Engine::StrokePainter>();
    ASSERT_NE(stroke, nullptr);
    Engine::Transform& self = can->GetTransform();
    for (float x : {can->positionThresholdX.first, can->positionThresholdX.second}) {
        for (float y : {can->positionThresholdY.first, can->positionThresholdY.second}) {
            self.SetLocalPosition({x, y, self.LocalPosition().z});
            Engine::MeshBounds bounds;
            for (Engine::MeshRenderer* part :
                 can->GetSceneObject().GetComponentsInChildren<Engine::MeshRenderer>()) {
                Engine::MeshBounds box = OnScreenBounds(*part);
                bounds.Encapsulate(box.min);
                bounds.Encapsulate(box.max);
            }
            const Vector2 aim = OnScreen(self.TransformPoint(stroke->startPoint));
            const std::string at = std::to_string(x) + ", " + std::to_string(y);
            EXPECT_GE(bounds.min.x, 0.0f) << at;
            EXPECT_LE(bounds.max.x, 1080.0f) << at;
            EXPECT_GT(bounds.min.y, paletteTop) << at;
            EXPECT_LT(bounds.max.y, barBottom) << at;
            EXPECT_LT(aim.y, barBottom) << at;
        }
    }
}

TEST_F(PaintingStage, HoldingTheCanStillOnASideKeepsTurningTheViewAndTheCanTogether) {
    Open("ChairLevel1");
    Engine::Transform* rig = can->GetTransform().Parent();
    ASSERT_NE(rig, nullptr);
    Play("drag " + Screen + "DragArea 600 0 20\n"); // onto the right limit; the finger stays down
    ASSERT_FLOAT_EQ(can->GetTransform().LocalPosition().x, can->positionThresholdX.second);
    float cameraYaw = CameraYaw(), rigYaw = rig->EulerAngles().y, lastStep = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        Play("frames 1\n"); // held still
        const float step = Engine::Mathf::DeltaAngle(cameraYaw, CameraYaw());
        EXPECT_LT(step, lastStep) << "frame " << frame << ": the turn goes on, faster each frame";
        EXPECT_NEAR(Engine::Mathf::DeltaAngle(rigYaw, rig->EulerAngles().y), step, 1e-3f)
            << "frame " << frame;
        lastStep = step;
        cameraYaw = CameraYaw();
        rigYaw = rig->EulerAngles().y;
    }
    Play("release\n");
    const float released = CameraYaw();
    Play("frames 10\n");
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(released, CameraYaw()), 0.0f, 1e-4f)
        << "lifting the finger stops it";
}

TEST_F(PaintingStage, TheScreenShowsThePickedColourAFirstHintThePercentageAndAPoppingButton) {
    Open("ChairLevel1");
    using Velmora::Presenter::GUI::SprayListItem;
    auto outlined = [&](int index) {
        auto* outline =
            Find(Screen + "Swatches/Swatch" + std::to_string(index)).GetComponent<Engine::Outline>();
        return outline && outline->IsEnabled();
    };
    auto* brush = can->GetSceneObject().GetComponent<Engine::PaintSphere>();
    auto* body = Find("SprayRig/Spraycan/Body").GetComponent<Engine::MeshRenderer>();
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(body, nullptr);
    auto* first = Find(Screen + "Swatches/Swatch0").GetComponent<SprayListItem>();

    // The first swatch is picked at the start, and the can is in its colour.
    EXPECT_TRUE(first->IsPicked());
    EXPECT_TRUE(outlined(0));
    for (int i = 1; i < 6; ++i)
        EXPECT_FALSE(outlined(i)) << i;
    EXPECT_EQ(brush->Color(), first->color);
    EXPECT_EQ(body->MaterialAt(0)->color, first->color);
    EXPECT_TRUE(Find(Screen + "DragHint").ActiveInHierarchy());
    EXPECT_EQ(Find(Screen + "DragHint/Label").GetComponent<Engine::Text>()->text, "Drag to spray");

    // Picking another moves the outline, and the brush, the mist and the can's body take its colour.
    Play("tap " + Screen + "Swatches/Swatch2\nframes 2\n");
    const Engine::Color green = Find(Screen + "Swatches/Swatch2").GetComponent<SprayListItem>()->color;
    EXPECT_FALSE(outlined(0));
    EXPECT_TRUE(outlined(2));
    EXPECT_EQ(brush->Color(), green);
    EXPECT_EQ(Find("SprayRig/Spraycan/Spray").GetComponent<Engine::ParticleSystem>()->StartColor(), green);
    EXPECT_EQ(body->MaterialAt(0)->color, green);

    // The first drag takes the hint away.
    Play("drag " + Screen + "DragArea 0 240 20\nmove 200 0\nmove 200 0\nmove -600 0\nmove -200 0\nrelease\n");
    EXPECT_FALSE(Find(Screen + "DragHint").ActiveInHierarchy());
    EXPECT_TRUE(Velmora::Component::DragHint::Dismissed());

    // Enough paint shows the next-part button, which pops in from smaller to its size. Sweeps over
    // the chair at several heights until the pass passes its threshold (the counters poll twice a
    // second), whatever the chair's details cover.
    SceneObject& nextPart = Find(Screen + "NextPartButton");
    for (int frame = 0; frame < 90 && !nextPart.ActiveSelf(); ++frame)
        Play("frames 1\n");
    for (int sweep = 0; sweep < 12 && !nextPart.ActiveSelf(); ++sweep) {
        const int height = -300 + 60 * (sweep % 11);
        Play("drag " + Screen + "DragArea 0 " + std::to_string(height) +
             " 10\nmove 400 0\nmove -800 0\nmove 400 0\nrelease\n");
        for (int frame = 0; frame < 40 && !nextPart.ActiveSelf(); ++frame)
            Play("frames 1\n");
    }
    ASSERT_TRUE(nextPart.ActiveSelf()) << "the pass passed its threshold";
    ASSERT_NE(nextPart.GetComponent<Velmora::Component::PopIn>(), nullptr);
    EXPECT_LT(nextPart.GetTransform().LocalScale().x, 1.0f);
    float largest = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        Play("frames 1\n");
        largest = std::max(largest, nextPart.GetTransform().LocalScale().x);
    }
    EXPECT_GT(largest, 1.02f) << "a little overshoot";
    EXPECT_FLOAT_EQ(nextPart.GetTransform().LocalScale().x, 1.0f);

    // The bar's label follows its fill.
    const float fill = Find(Screen + "ProgressBar/Fill").GetTransform().LocalScale().x;
    EXPECT_GT(fill, 0.0f);
    EXPECT_EQ(Find(Screen + "ProgressBar/Percent").GetComponent<Engine::Text>()->text,
              std::to_string(static_cast<int>(std::floor(fill * 100.0f + 0.5f))) + "%");

    // The next pass: the hint stays away.
    Play("tap " + Screen + "NextPartButton\nframes 2\n");
    EXPECT_EQ(Find(Screen + "ProgressBar/Percent").GetComponent<Engine::Text>()->text, "0%");
    EXPECT_FALSE(Find(Screen + "DragHint").ActiveInHierarchy()) << "the hint comes once a run";
}
