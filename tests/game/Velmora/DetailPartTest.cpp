/*
 * Follows a chair part through its states: switched off after the chair's first frame, paintable
 * once prepared, locked again when completed. Some tests call the part directly, while the
 * completion test goes through the chair's own passes to see who listens to the part's events.
 * Layer, collider and paint components change together with the state, and the spray test shows
 * the effect of that on real strokes.
 */
#include "ChairFixture.h"

#include "engine/paint/PaintSphere.h"
#include "engine/paint/StrokePainter.h"

using namespace ChairTests;
using Engine::BoxCollider;
using Engine::Log;
using Engine::LogLevel;
using Engine::SceneObject;

namespace {

class DetailPartTest : public ChairTest {
protected:
    /// One shown detail with parts of index 0, past the chair's first frame.
    std::vector<DetailPart*> Chair(int parts = 1) {
        // Place takes ownership of the chair, so details have to be added before the move. The
        // detail pointer stays usable afterwards because the placed chair still holds the object.
        auto chair = NewChair();
        Detail* detail = MakeDetail(Container(*chair, "Backrests"), "Back", true, std::vector<int>(parts, 0));
        unit = Place(std::move(chair));
        Frame();
        return PartsOf(detail);
    }
    // Null until Chair() has run; a test that places its own chair leaves it unset.
    BuildingUnit* unit = nullptr;
};

} // namespace

// The counter is wired to its texture already but disabled along with the surface, texture and
// collider. That is why pixels painted directly afterwards lead to no recount and no report.
TEST_F(DetailPartTest, UntilPreparedEverythingThatPaintsOrCountsIsOff) {
    DetailPart* part = Chair()[0];
    Engine::PaintChangeCounter* counter = part->ChangeCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter, part->GetComponent<Engine::PaintChangeCounter>());
    EXPECT_FLOAT_EQ(counter->interval, 1.0f);
    EXPECT_EQ(counter->downsampleSteps, 6);
    EXPECT_FALSE(counter->IsEnabled());
    EXPECT_EQ(counter->source.Get(), part->GetComponent<Engine::PaintableTexture>());
    EXPECT_FALSE(part->GetComponent<Engine::PaintableSurface>()->IsEnabled());
    EXPECT_FALSE(part->GetComponent<Engine::PaintableTexture>()->IsEnabled());
    EXPECT_FALSE(part->GetComponent<BoxCollider>()->IsEnabled());
    EXPECT_TRUE(part->IsInvoking("UpdateRoutine"));
    EXPECT_EQ(part->GetSceneObject().Layer(), 3);

    // Painted by hand, a part that was never prepared has nothing to report.
    int reports = 0;
    part->PaintedRationUpdated.Subscribe([&](float) { ++reports; });
    PaintTenths(part, 5);
    Settle();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(counter->Recounts(), 0);
}

TEST_F(DetailPartTest, PreparingGivesEverySlotItsOwnCopyOfTheLightMaterial) {
    std::vector<DetailPart*> parts = Chair(2);
    auto* renderer = parts[0]->GetComponent<Engine::MeshRenderer>();
    // The slot has to be added before preparation, which gives each existing slot its own
    // material. The second part keeps one slot, so 2 + 1 = 3 distinct materials are expected at
    // the end.
    renderer->materials.push_back(renderer->materials[0]); // two slots sharing one asset
    auto* light = Engine::Assets::Load<Engine::Material>("Materials/Light.json");
    for (DetailPart* part : parts)
        part->PrepareForPainting();

    std::vector<Engine::Material*> seen;
    for (DetailPart* part : parts) {
        auto* r = part->GetComponent<Engine::MeshRenderer>();
        for (int slot = 0; slot < static_cast<int>(r->Materials().size()); ++slot) {
            Engine::Material* material = r->MaterialAt(slot).Get();
            ASSERT_NE(material, nullptr);
            EXPECT_NE(material, light);
            EXPECT_EQ(material->color, light->color);
            EXPECT_TRUE(r->HasInstanceMaterial(slot));
            EXPECT_EQ(std::count(seen.begin(), seen.end(), material), 0);
            seen.push_back(material);
        }
        EXPECT_TRUE(IsPaintable(part));
        EXPECT_TRUE(part->ChangeCounter()->IsEnabled());
        EXPECT_TRUE(part->GetComponent<Engine::PaintableTexture>()->IsEnabled());
    }
    EXPECT_EQ(seen.size(), 3u);
}

// Each run of 3 seconds spans several of the counter's 1-second intervals, yet only a changed
// ratio is reported. Three painted tenths therefore give a single 0.3, and a ratio still at its
// initial 0 gives nothing.
TEST_F(DetailPartTest, APreparedPartReportsEachChangeOfItsRatioOnce) {
    DetailPart* part = Chair()[0];
    std::vector<float> reports;
    part->PaintedRationUpdated.Subscribe([&](float ratio) { reports.push_back(ratio); });
    part->PrepareForPainting();
    runtime->RunFor(3.0, 0.02);
    EXPECT_TRUE(reports.empty()); // unpainted: the ratio stays at 0
    PaintTenths(part, 3);
    runtime->RunFor(3.0, 0.02);
    EXPECT_EQ(reports, (std::vector<float>{0.3f}));
    PaintTenths(part, 7);
    Settle();
    EXPECT_EQ(reports, (std::vector<float>{0.3f, 0.7f}));
}

// Preparing the detail subscribes it to the part, and the test then adds a second listener.
// Completion drops the detail's subscription but does not stop the event from being raised again,
// so a listener that stays subscribed must cope with repeated calls.
TEST_F(DetailPartTest, CompletingLocksThePartAndCompletingAgainRaisesAgainToNoDetail) {
    DetailPart* part = Chair()[0];
    unit->GroupActiveDetails();
    unit->PrepareNextDetailForWork();
    ASSERT_EQ(part->Completed.Count(), 1u); // the detail listens
    int completions = 0;
    part->Completed.Subscribe([&](DetailPart* completed) {
        EXPECT_EQ(completed, part);
        ++completions;
    });

    unit->PrepareNextPartForWork(); // completed by the next pass
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(part->Completed.Count(), 1u); // the detail stopped listening; only ours is left
    unit->CompleteDetails();                // and again at the end
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(part->GetSceneObject().Layer(), 0);
    EXPECT_FALSE(part->GetComponent<BoxCollider>()->IsEnabled());
    EXPECT_FALSE(part->GetComponent<Engine::PaintableSurface>()->IsEnabled());
    EXPECT_FALSE(part->IsEnabled());
    EXPECT_FALSE(part->IsPainting());
    // What it painted stays: texture and counter are left as they were.
    EXPECT_TRUE(part->GetComponent<Engine::PaintableTexture>()->IsEnabled());
    EXPECT_TRUE(part->ChangeCounter()->IsEnabled());
}

TEST_F(DetailPartTest, TheSprayReachesAPartOnlyWhileItIsPrepared) {
    DetailPart* part = Chair()[0];
    SceneObject* painter = SceneObject::Create("Painter");
    painter->GetTransform().SetPosition({0, 1, 0});
    auto* stroke = painter->AddComponent<Engine::StrokePainter>();
    stroke->endPoint = {0, -3, 0};
    // The stroke only reaches layer 6. An unprepared part is on layer 3 and a completed one on
    // layer 0, so the mask passes over both.
    stroke->layers = Engine::LayerMask::FromLayers({6});
    painter->AddComponent<Engine::PaintSphere>()->color = Paint;
    // Reads the texture anew on each call and takes a green value below 0.5 at one middle pixel as
    // paint.
    auto painted = [&] {
        Engine::Color middle = Pixels(part).GetPixel(320, 32);
        return middle.g < 0.5f;
    };
    Frame();
    EXPECT_FALSE(painted());
    part->PrepareForPainting();
    Frame();
    EXPECT_TRUE(painted());
    part->OnCompleted();
    // Paint outlasts completion, so the old stroke has to be wiped or the last check would see it
    // and not a new one.
    Pixels(part).Reset();
    Frame();
    EXPECT_FALSE(painted());
}

// The box is added while the chair is being placed, before any frame runs. From then on it follows
// the same rule as an authored collider: off after the first frame, on when prepared.
TEST_F(DetailPartTest, APartWithoutAColliderGetsABoxAroundItsMesh) {
    auto chair = NewChair();
    SceneObject* back = Object(Container(*chair, "Backrests"), "Back");
    back->AddComponent<Detail>();
    DetailPart* part = Part(back, "Bare", 0, {0, 0, 0}, false);
    Place(std::move(chair));
    auto* box = part->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->size.x, 1.0f, 1e-5f);
    EXPECT_NEAR(box->size.z, 1.0f, 1e-5f);
    EXPECT_TRUE(
        Log::Contains("Velmora.Presenter.DetailPart: 'Chair/Backrests/Back/Bare' has no collider; a box "
                      "collider around its mesh was added."));
    Frame();
    EXPECT_FALSE(box->IsEnabled());
    part->PrepareForPainting();
    EXPECT_TRUE(box->IsEnabled());
}
