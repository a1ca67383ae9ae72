#include "Velmora/Presenter/Spraycan.h"
#include "ChairFixture.h"

#include "engine/math/Mathf.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/StrokePainter.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace ChairTests;
using Engine::Log;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;
using Velmora::Presenter::Spraycan;

namespace {

/// A full-screen drag area and, 2 m in front of a chair point, a rig with the can on it.
class SpraycanTest : public ChairTest {
protected:
    void SetUp() override {
        ChairTest::SetUp();
        Engine::EventSystem::Current()->SetDragThreshold(5.0f);
    }
    void MakeDragArea() {
        SceneObject* canvas = Engine::RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        SceneObject* area = Engine::RectTransform::CreateObject("DragArea", canvas);
        auto& rect = static_cast<Engine::RectTransform&>(area->GetTransform());
        rect.SetAnchors({0, 0}, {1, 1});
        rect.sizeDelta = {0, 0};
        area->AddComponent<Engine::Image>();
        dragArea = area->AddComponent<EventData>();
        dragArea->Speed = 1.0f;
    }
    void MakeCan(bool withComponents = true) {
        target = SceneObject::Create("Target");
        target->GetTransform().SetPosition({1, 0, 3});
        rig = SceneObject::Create("Rig");
        rig->GetTransform().SetPosition({1, 1, 1});
        auto object = std::make_unique<SceneObject>("Spraycan");
        can = object->AddComponent<Spraycan>();
        can->positionThresholdX = {-0.5f, 0.5f};
        can->positionThresholdY = {-0.3f, 0.3f};
        if (withComponents) {
            stroke = object->AddComponent<Engine::StrokePainter>();
            stroke->endPoint = {0, 0, 4};
            stroke->layers = Engine::LayerMask::FromLayers({6});
            auto nozzle = std::make_unique<SceneObject>("Nozzle");
            sphere = nozzle->AddComponent<Engine::PaintSphere>();
            vfx = nozzle->AddComponent<Engine::ParticleSystem>();
            vfx->playOnAwake = false;
            object->AdoptChild(std::move(nozzle));
        }
        rig->AdoptChild(std::move(object));
        can->Init(target->GetTransform());
    }
    /// The drag area first, so a drag event's delta is read in its own frame only.
    void Make() {
        MakeDragArea();
        MakeCan();
        Frame();
    }

    Engine::EventSystem& Events() { return *Engine::EventSystem::Current(); }
    /// Where the pointer was last, so the press itself carries no movement.
    void Press() {
        Events().PointerDown(0, pointer);
        Frame();
    }
    void Move(Vector2 by) {
        pointer += by;
        Events().PointerMove(0, pointer);
        Frame();
    }
    void Release() {
        Events().PointerUp(0, pointer);
        Frame();
    }
    Vector3 Local() const { return can->GetTransform().LocalPosition(); }
    float RigYaw() const { return rig->GetTransform().EulerAngles().y; }

    EventData* dragArea = nullptr;
    SceneObject* target = nullptr;
    SceneObject* rig = nullptr;
    Spraycan* can = nullptr;
    Engine::StrokePainter* stroke = nullptr;
    Engine::PaintSphere* sphere = nullptr;
    Engine::ParticleSystem* vfx = nullptr;
    Vector2 pointer{540.0f, 960.0f};
};

} // namespace

TEST_F(SpraycanTest, ADragMovesTheCanBySpeedTimesTheDeltaWithinItsLimits) {
    struct Case {
        Vector3 from;
        Vector2 delta;
        Vector3 to;
    };
    const Case cases[] = {
        {{0, 0, 0.2f}, {30, -10}, {0.3f, -0.1f, 0.2f}},
        {{0.4f, 0, 0}, {30, 0}, {0.5f, 0, 0}},           // stopped on the upper X limit
        {{0, -0.25f, 0}, {-80, -20}, {-0.5f, -0.3f, 0}}, // on both lower limits
    };
    Make();
    for (const Case& c : cases) {
        can->GetTransform().SetLocalPosition(c.from);
        Press();
        Move(c.delta);
        Frame(); // the stale delta is cleared: no further move
        EXPECT_LT(glm::distance(Local(), c.to), 1e-5f) << c.delta.x << " " << c.delta.y;
        Release();
    }
}

TEST_F(SpraycanTest, ALimitIsReportedEveryFrameOfADragAndNeverWithoutOne) {
    Make();
    std::vector<float> reached;
    can->PositionXThresholdReached.Subscribe([&](float x) { reached.push_back(x); });
    Press();
    Move({20, 0}); // inside the limits
    Frame();
    EXPECT_TRUE(reached.empty());
    Move({60, 0}); // onto the upper limit
    EXPECT_EQ(reached, (std::vector<float>{0.5f}));
    for (int i = 0; i < 5; ++i)
        Frame(); // held there, not moving
    EXPECT_EQ(reached.size(), 6u);
    Release();
    size_t atRelease = reached.size();
    for (int i = 0; i < 5; ++i)
        Frame(); // resting on the limit with the finger lifted
    EXPECT_EQ(reached.size(), atRelease);
    EXPECT_FLOAT_EQ(Local().x, 0.5f);
}

TEST_F(SpraycanTest, TouchSpraysAndReleaseStopsInThePickedColour) {
    MakeCan(); // before the drag area: its start subscribes once the area exists
    MakeDragArea();
    Frame();
    EXPECT_EQ(dragArea->PointerDown.Count(), 1u);
    EXPECT_EQ(dragArea->PointerUp.Count(), 1u);
    EXPECT_FALSE(stroke->IsEnabled());

    // A prepared part right in front of the can, facing it.
    auto chair = NewChair();
    Detail* back = MakeDetail(Container(*chair, "Backrests"), "Back", true);
    BuildingUnit* unit = Place(std::move(chair));
    unit->GetTransform().SetPosition({1, 1, 3});
    unit->GetTransform().SetEulerAngles({-90, 0, 0});
    Frame();
    DetailPart* part = PartsOf(back)[0];
    part->PrepareForPainting();

    const Engine::Color picked{0.1f, 0.7f, 0.2f, 1.0f};
    can->SetColor(picked); // while the spray is off
    EXPECT_EQ(vfx->StartColor(), picked);
    Press();
    EXPECT_TRUE(stroke->IsEnabled());
    EXPECT_TRUE(vfx->IsPlaying());
    Frame();
    Engine::Color centre = Pixels(part).GetPixel(320, 32);
    EXPECT_NEAR(centre.r, picked.r, 0.02f);
    EXPECT_NEAR(centre.g, picked.g, 0.02f);
    EXPECT_NEAR(centre.b, picked.b, 0.02f);
    Release();
    EXPECT_FALSE(stroke->IsEnabled());
    EXPECT_FALSE(vfx->IsPlaying());
}

TEST_F(SpraycanTest, WithoutItsComponentsOrADragAreaTheCanWarnsAndStaysPut) {
    MakeCan(false);
    Frame();
    EXPECT_TRUE(Log::Contains("Velmora.Presenter.Spraycan: There is no one of the components."));
    can->GetTransform().SetLocalPosition({0.5f, 0, 0});
    can->SetColor(Engine::Color::Blue());
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Local(), Vector3(0.5f, 0, 0));
}

TEST_F(SpraycanTest, HoldingTheCanOnALimitTurnsTheRigAboutTheChairByAGrowingStep) {
    Make();
    can->PositionXThresholdReached.Subscribe(can, &Spraycan::RotateAroundTarget);
    const float radius = glm::distance(rig->GetTransform().Position(), target->GetTransform().Position());
    Press();
    Move({60, 0}); // onto the upper limit (0.5): the first turn is 0
    EXPECT_NEAR(RigYaw(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(can->PendingYaw(), -0.5f);

    // Step k carries out min(1, 0.5 dt) of the pending yaw, which grows by -offset a frame.
    const float t = 0.5f * 0.02f;
    float pending = -0.5f, expectedYaw = 0.0f, lastStep = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        float step = pending * t;
        pending = pending - 0.5f - step;
        expectedYaw += step;
        EXPECT_NEAR(Engine::Mathf::DeltaAngle(expectedYaw, RigYaw()), 0.0f, 1e-3f) << frame;
        EXPECT_LT(step, lastStep); // turning towards lower yaw, faster each frame
        lastStep = step;
    }
    EXPECT_NEAR(can->PendingYaw(), pending, 1e-3f);
    // The rig moved on its circle about the chair and still faces it.
    EXPECT_NEAR(glm::distance(rig->GetTransform().Position(), target->GetTransform().Position()), radius,
                1e-4f);
    Vector3 toTarget = target->GetTransform().Position() - rig->GetTransform().Position();
    Vector3 forward = rig->GetTransform().Forward();
    EXPECT_GT(glm::dot(glm::normalize(Vector3(toTarget.x, 0, toTarget.z)),
                       glm::normalize(Vector3(forward.x, 0, forward.z))),
              0.9999f);
    EXPECT_LT(expectedYaw, -1.0f); // it did turn

    // Released and pushed on the same side again, it resumes at the rate it had reached.
    Release();
    Press();
    Move({10, 0});
    EXPECT_NEAR(can->PendingYaw(), pending * (1 - t) - 0.5f, 1e-3f);

    // A push on the other side starts again from 0.
    Move({-200, 0});
    EXPECT_FLOAT_EQ(can->PendingYaw(), 0.5f);
    float yaw = RigYaw();
    Frame();
    EXPECT_GT(Engine::Mathf::DeltaAngle(yaw, RigYaw()), 0.0f); // towards higher yaw now
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(yaw, RigYaw()), 0.5f * t, 1e-3f);
}

TEST_F(SpraycanTest, WithoutADragATurnRequestTurnsByTheSensitivityAtOnce) {
    content->Write(
        "Resources/Config/MiscConfigData.json",
        R"({"type": "Velmora.Model.MiscConfigDataSO", "fields": {"_data": {"cameraInputSensivity": 2}}})");
    Make();
    rig->GetTransform().SetEulerAngles({15, 350, 0});
    can->RotateAroundTarget(10.0f); // a turn by -20 degrees, across 0
    EXPECT_NEAR(RigYaw(), 330.0f, 1e-3f);
    EXPECT_NEAR(rig->GetTransform().EulerAngles().x, 15.0f, 1e-3f); // the pitch stays
    EXPECT_FLOAT_EQ(can->PendingYaw(), 0.0f);
}

TEST_F(SpraycanTest, ADragThatBeganOnAnotherElementNeitherMovesTheCanNorTurnsTheRig) {
    Make();
    // A swatch over the bottom of the drag area.
    SceneObject* swatch = Engine::RectTransform::CreateObject("Swatch", dragArea->GetSceneObject().Parent());
    auto& rect = static_cast<Engine::RectTransform&>(swatch->GetTransform());
    rect.SetAnchors({0, 0}, {1, 0.1f});
    rect.sizeDelta = {0, 0};
    swatch->AddComponent<Engine::Image>();
    swatch->AddComponent<Engine::Button>();
    can->PositionXThresholdReached.Subscribe(can, &Spraycan::RotateAroundTarget);
    // The can is left on its upper limit by a drag on the area.
    Press();
    Move({100, 0});
    Release();
    ASSERT_FLOAT_EQ(Local().x, 0.5f);
    const float yaw = RigYaw();

    // A press on the swatch that slides 30 px up onto the drag area and rests there.
    pointer = {540.0f, 100.0f};
    Press();
    for (int i = 0; i < 3; ++i)
        Move({0, 10});
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FLOAT_EQ(Local().x, 0.5f);
    EXPECT_FLOAT_EQ(Local().y, 0.0f);
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(yaw, RigYaw()), 0.0f, 1e-5f);
    EXPECT_FALSE(stroke->IsEnabled()) << "the swatch's press is no spray";
    Release();
}
