/*
 * Builds a complete HUD out of bare widgets and checks what each InGameUI call does to it. The
 * fixture gives every picture, colour and region a value of its own, so a test can tell from names
 * and numbers which one was chosen. Most calls act at once and are checked without a frame, while
 * the losing gauge's fill moves in a routine and needs frames to run. Regions start hidden, and
 * tests that check hiding show them all first.
 */
#include "Template/InGameUI.h"
#include "support/GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Sprite.h"

using namespace Engine;

namespace {

class Hud : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        root = RectTransform::CreateObject("HUD");
        ui = root->AddComponent<InGameUI>();

        ui->CoinCounter = Widget<Text>("Coins");
        ui->NumLevel = Widget<Text>("Level");

        ui->RegionLineBar = Region("LineBar");
        ui->Fill = Widget<Image>("Fill", ui->RegionLineBar.Get());
        ui->ImageLineKnob =
            RectTransform::CreateObject("Knob", ui->RegionLineBar.Get())->GetComponent<RectTransform>();
        // The y of 7 and z of 1 are there to be kept: the line bar test checks that sliding the
        // knob changes x alone.
        ui->ImageLineKnob->SetLocalPosition({0.0f, 7.0f, 1.0f});
        ui->ImageLineKnob->anchoredPosition = {0.0f, 7.0f};

        ui->RegionRadialBar = Region("ArrowBar");
        // Both fields point at the same object, so showing the arrow gauge through one and hiding
        // it through the other act on a single region.
        ui->_regionRadialBarArrow = ui->RegionRadialBar;
        ui->ImageRadialKnob =
            RectTransform::CreateObject("Arrow", ui->RegionRadialBar.Get())->GetComponent<RectTransform>();
        // The x and y angles are non-zero so that a turn which resets the other axes would show up
        // in the arrow test.
        ui->ImageRadialKnob->SetLocalEulerAngles({10.0f, 30.0f, 0.0f});

        ui->_regionStageBar = Region("StageBar");
        ui->_stageComplete1 = Region("Mark1", ui->_regionStageBar.Get());
        ui->_stageComplete2 = Region("Mark2", ui->_regionStageBar.Get());
        ui->_stageComplete3 = Region("Mark3", ui->_regionStageBar.Get());

        ui->_regionRadialBarSimple = Region("SimpleBar");
        // SetRadialBarSimple sets a trigger on this Animator, which the simple gauge test reads
        // back.
        ui->_regionRadialBarSimple->AddComponent<Animator>();
        ui->_fillBarSimple = Widget<Image>("SimpleFill", ui->_regionRadialBarSimple.Get());
        ui->_smileySimple = Widget<Image>("SimpleFace", ui->_regionRadialBarSimple.Get());
        ui->_smileySimpleDefault = Face("SimpleDefault");
        ui->_smileySimpleHappy = Face("SimpleHappy");
        ui->_colorSimpleStart = {0.5f, 0.5f, 0.5f, 1.0f};
        ui->_colorSimpleDone = {0.0f, 1.0f, 0.0f, 1.0f};

        ui->_regionRadialBarLosing = Region("LosingBar");
        ui->_fillBarLosing = Widget<Image>("LosingFill", ui->_regionRadialBarLosing.Get());
        // Half full is the starting point for the stepped fills below, leaving room to move both
        // up and down.
        ui->_fillBarLosing->SetFillAmount(0.5f);
        ui->_smileyLosing = Widget<Image>("LosingFace", ui->_regionRadialBarLosing.Get());
        ui->_smileyLosingLosing = Face("Losing");
        ui->_smileyLosingBead = Face("Bead");
        ui->_smileyLosingStart = Face("Start");
        ui->_smileyLosingGood = Face("Good");
        ui->_smileyLosingHappy = Face("Happy");
        // Three colours serve five faces, so some neighbouring bands differ only by their face.
        ui->_colorLosingLost = {1.0f, 0.0f, 0.0f, 1.0f};
        ui->_colorLosingStart = {1.0f, 1.0f, 0.0f, 1.0f};
        ui->_colorLosingDone = {0.0f, 1.0f, 0.0f, 1.0f};
        ui->_particleGood = Particle("Good");
        ui->_particleBead = Particle("Bead");
    }

    // Regions begin inactive, so a region found active later was shown by the call under test.
    // Without a parent they hang under the HUD root.
    SceneObject* Region(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject* region = RectTransform::CreateObject(name, parent ? parent : root);
        region->SetActive(false);
        return region;
    }
    template <class T>
    T* Widget(const std::string& name, SceneObject* parent = nullptr) {
        return RectTransform::CreateObject(name, parent ? parent : root)->AddComponent<T>();
    }
    /// A holder image with a picture of its own.
    Image* Face(const std::string& name) {
        // The fixture owns the sprites while the images hold plain pointers to them. Each sprite
        // is allocated on its own, so its address stays the same when the vector grows.
        sprites.push_back(std::make_unique<Sprite>());
        sprites.back()->name = name;
        Image* holder = Widget<Image>(name + "Holder");
        holder->sprite = sprites.back().get();
        return holder;
    }
    // With playing on awake and looping both off, a particle system that is playing was started by
    // the HUD.
    ParticleSystem* Particle(const std::string& name) {
        auto* particle = SceneObject::Create(name, root)->AddComponent<ParticleSystem>();
        particle->playOnAwake = false;
        particle->looping = false;
        return particle;
    }
    // Faces are told apart by sprite name, since the HUD swaps the picture on the gauge's own
    // image and leaves that image in place.
    std::string FaceName(const Ref<Image>& face) const {
        return face->sprite ? face->sprite->Name() : std::string("none");
    }
    // The names come back in the order the regions were passed, so tests can compare against a
    // fixed list. ActiveSelf is used, so a mark's own state counts even if its parent is hidden.
    std::vector<std::string> Shown(std::initializer_list<const Ref<SceneObject>*> regions) const {
        std::vector<std::string> shown;
        for (const Ref<SceneObject>* region : regions) {
            if ((*region)->ActiveSelf()) shown.push_back((*region)->Name());
        }
        return shown;
    }
    std::vector<std::string> Gauges() const {
        return Shown({&ui->_regionRadialBarArrow, &ui->_regionRadialBarSimple, &ui->_regionRadialBarLosing});
    }
    // With all three gauges on, whatever Gauges() leaves out afterwards was hidden by the call
    // under test.
    void ShowAllGauges() {
        for (auto* region :
             {&ui->_regionRadialBarArrow, &ui->_regionRadialBarSimple, &ui->_regionRadialBarLosing}) {
            (*region)->SetActive(true);
        }
    }

    SceneObject* root = nullptr;
    InGameUI* ui = nullptr;
    std::vector<std::unique_ptr<Sprite>> sprites;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(Hud, CountersShowTheStoredValuesAndUnassignedOnesAreSkipped) {
    // Nothing is stored yet, so both counters fall back to 0.
    ui->Set();
    EXPECT_EQ(ui->CoinCounter->text, "0");
    EXPECT_EQ(ui->NumLevel->text, "0");
    Settings::SetInt("CoinCount", 125);
    Settings::SetInt("NumLevel", 4);
    ui->Set();
    EXPECT_EQ(ui->CoinCounter->text, "125");
    EXPECT_EQ(ui->NumLevel->text, "4");

    ui->CoinCounter = nullptr;
    ui->NumLevel = nullptr;
    ui->Set();
    // The counters are optional: leaving them out must not even log a warning.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

TEST_F(Hud, LineBarShowsTheRemainingShareAndSlidesTheKnob) {
    struct Case {
        float all, cur, fill, knobX;
    };
    // The fill is 1 - cur / all, held within 0 and 1, and the knob sits at 500 * fill - 250. For
    // 2.5 of 10 the fill is 0.75 and the knob is at 375 - 250 = 125. For 15 of 10 the share of
    // -0.5 is held at 0, which puts the knob at -250.
    for (const Case& c : {Case{10, 0, 1, 250}, Case{10, 10, 0, -250}, Case{10, 15, 0, -250},
                          Case{10, 2.5f, 0.75f, 125}, Case{10, -5, 1, 250}}) {
        SCOPED_TRACE(::testing::Message() << "SetLinePBar(" << c.all << ", " << c.cur << ")");
        ui->SetLinePBar(c.all, c.cur);
        EXPECT_TRUE(ui->RegionLineBar->ActiveSelf());
        EXPECT_FLOAT_EQ(ui->Fill->FillAmount(), c.fill);
        EXPECT_FLOAT_EQ(ui->ImageLineKnob->LocalPosition().x, c.knobX);
        // The local position and the anchored position are stored separately on the RectTransform,
        // and both have to follow the bar.
        EXPECT_FLOAT_EQ(ui->ImageLineKnob->anchoredPosition.x, c.knobX);
        EXPECT_EQ(ui->ImageLineKnob->LocalPosition().y, 7.0f);
        EXPECT_EQ(ui->ImageLineKnob->LocalPosition().z, 1.0f);
        EXPECT_EQ(ui->ImageLineKnob->anchoredPosition.y, 7.0f);
    }
    ui->ImageLineKnob = nullptr; // the knob is optional
    ui->SetLinePBar(4, 1);
    EXPECT_FLOAT_EQ(ui->Fill->FillAmount(), 0.75f);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

TEST_F(Hud, StageBarShowsTheMarksOfTheStagesReached) {
    struct Case {
        int stage;
        bool isDone;
        Strings marks;
    };
    // A stage shows the marks of the stages before it, plus its own once it is done: stage 2 shows
    // Mark1, and Mark2 joins it when done. Stages outside 1 to 3 show no mark, though the bar
    // itself still appears.
    const Case cases[] = {
        {1, false, {}},
        {1, true, {"Mark1"}},
        {2, false, {"Mark1"}},
        {2, true, {"Mark1", "Mark2"}},
        {3, false, {"Mark1", "Mark2"}},
        {3, true, {"Mark1", "Mark2", "Mark3"}},
        {4, true, {}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "SetStageBar(" << c.stage << ", " << c.isDone << ")");
        ui->SetStageBar(3, true); // every mark shown before, so each case must hide what it does not show
        ui->SetStageBar(c.stage, c.isDone);
        EXPECT_TRUE(ui->_regionStageBar->ActiveSelf());
        EXPECT_EQ(Shown({&ui->_stageComplete1, &ui->_stageComplete2, &ui->_stageComplete3}), c.marks);
    }
}

TEST_F(Hud, ArrowTurnsFrom500To220DegreesKeepingItsOtherAxes) {
    struct Case {
        float all, cur, z;
    };
    // The angle is 500 - 280 * cur / all with the share held within 0 and 1. An empty gauge gives
    // 500, the same direction as 140; half gives 360, the same as 0; a full one gives 220.
    for (const Case& c :
         {Case{10, 0, 140}, Case{10, 10, 220}, Case{10, 5, 0}, Case{10, 20, 220}, Case{10, -3, 140}}) {
        SCOPED_TRACE(::testing::Message() << "SetRadialBarArrow(" << c.all << ", " << c.cur << ")");
        ui->SetRadialBarArrow(c.all, c.cur);
        EXPECT_TRUE(ui->RegionRadialBar->ActiveSelf());
        const Vector3 angles = ui->ImageRadialKnob->LocalEulerAngles();
        // DeltaAngle compares directions, so 360 and 0, or 500 and 140, count as equal however the
        // angle is read back.
        EXPECT_NEAR(Mathf::DeltaAngle(angles.z, c.z), 0.0f, 1e-3f);
        EXPECT_NEAR(angles.x, 10.0f, 1e-3f);
        EXPECT_NEAR(angles.y, 30.0f, 1e-3f);
    }
}

TEST_F(Hud, SimpleGaugeTurnsHappyOnlyAbove99Percent) {
    ShowAllGauges();
    // Exactly 99 percent must still count as unfinished, so this pins the edge of the happy face
    // from below.
    ui->SetRadialBarSimple(100, 99);
    EXPECT_EQ(Gauges(), Strings{"SimpleBar"});
    EXPECT_FLOAT_EQ(ui->_fillBarSimple->FillAmount(), 0.99f);
    EXPECT_EQ(FaceName(ui->_smileySimple), "SimpleDefault");
    EXPECT_EQ(ui->_fillBarSimple->color, ui->_colorSimpleStart);
    EXPECT_TRUE(ui->_regionRadialBarSimple->GetComponent<Animator>()->IsTriggerSet("anim"));

    ui->SetRadialBarSimple(100, 100);
    EXPECT_EQ(FaceName(ui->_smileySimple), "SimpleHappy");
    EXPECT_EQ(ui->_fillBarSimple->color, ui->_colorSimpleDone);

    ui->SetRadialBarSimple(100, 30); // a later call starts from the default face again
    EXPECT_EQ(FaceName(ui->_smileySimple), "SimpleDefault");
    EXPECT_EQ(ui->_fillBarSimple->color, ui->_colorSimpleStart);
    EXPECT_FLOAT_EQ(ui->_fillBarSimple->FillAmount(), 0.3f);
}

TEST_F(Hud, LosingGaugeFaceAndColourFollowTheBands) {
    // The colour is a pointer to a member, read through ui only when the case runs, so the table
    // names InGameUI's fields without repeating their values.
    struct Case {
        float fill;
        const char* face;
        Color InGameUI::*color;
    };
    // The edges matter here: 0.2 still belongs to Bead and 0.8 to Start, 0 is already Losing, and
    // only a full gauge is Happy. Values beyond either end take the face of that end.
    const Case cases[] = {
        {-0.5f, "Losing", &InGameUI::_colorLosingLost}, {0.0f, "Losing", &InGameUI::_colorLosingLost},
        {0.1f, "Bead", &InGameUI::_colorLosingLost},    {0.2f, "Bead", &InGameUI::_colorLosingLost},
        {0.5f, "Start", &InGameUI::_colorLosingStart},  {0.8f, "Start", &InGameUI::_colorLosingStart},
        {0.9f, "Good", &InGameUI::_colorLosingDone},    {1.0f, "Happy", &InGameUI::_colorLosingDone},
        {1.5f, "Happy", &InGameUI::_colorLosingDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "SetRadialBarLosing(" << c.fill << ")");
        ShowAllGauges();
        // Face and colour follow the requested value at once. No frame runs in this loop, so they
        // cannot depend on the fill image having reached it.
        ui->SetRadialBarLosing(c.fill);
        EXPECT_EQ(Gauges(), Strings{"LosingBar"});
        EXPECT_EQ(FaceName(ui->_smileyLosing), c.face);
        EXPECT_EQ(ui->_fillBarLosing->color, ui->*c.color);
    }
}

TEST_F(Hud, SetFillWaitsAFrameThenStepsInTenthsWithOneBurst) {
    ui->SetRadialBarLosing(0.8f);
    std::vector<float> fills;
    // Thirteen frames cover one at the old value, ten steps of (0.8 - 0.5) / 10 = 0.03, and two
    // more to show that the fill stays put.
    for (int frame = 0; frame < 13; ++frame) {
        Frame();
        fills.push_back(ui->_fillBarLosing->FillAmount());
    }
    ASSERT_EQ(fills.size(), 13u);
    EXPECT_FLOAT_EQ(fills[0], 0.5f); // the step at the old value
    for (size_t i = 1; i <= 10; ++i)
        EXPECT_NEAR(fills[i] - fills[i - 1], 0.03f, 1e-5f) << "step " << i;
    EXPECT_FLOAT_EQ(fills[10], 0.8f);
    EXPECT_FLOAT_EQ(fills[12], 0.8f);
    EXPECT_TRUE(ui->_particleGood->IsPlaying());
    EXPECT_FALSE(ui->_particleBead->IsPlaying());
    // The routine must have ended by now; one left running would go on writing the fill.
    EXPECT_EQ(runtime->Routines().Count(*ui, "SetFill"), 0u);

    // The first burst is cleared so that the checks below see only what the second call starts.
    ui->_particleGood->StopAndClear();
    ui->_fillBarLosing->SetFillAmount(0.5f);
    // Going down from 0.5 to 0.3 takes ten steps of -0.02, and a falling value plays the Bead
    // burst instead of the Good one.
    ui->SetRadialBarLosing(0.3f);
    runtime->Run(12, 0.02);
    EXPECT_FLOAT_EQ(ui->_fillBarLosing->FillAmount(), 0.3f);
    EXPECT_TRUE(ui->_particleBead->IsPlaying());
    EXPECT_FALSE(ui->_particleGood->IsPlaying());

    ui->_particleBead->StopAndClear();
    ui->SetRadialBarLosing(0.3f); // no change: no burst
    runtime->Run(12, 0.02);
    EXPECT_FALSE(ui->_particleGood->IsPlaying());
    EXPECT_FALSE(ui->_particleBead->IsPlaying());
}

TEST_F(Hud, TwoFillsSideBySideLeaveTheTargetOfTheOneThatEndsLast) {
    ui->SetRadialBarLosing(1.0f);
    Frame();
    Frame();
    // The first fill is still under way and is not cancelled, so both routines write the same
    // image. Each needs eleven frames: the first ends nine frames from here and the second two
    // frames later, so its 0 is the value that stays.
    ui->SetRadialBarLosing(0.0f);
    runtime->Run(15, 0.02);
    EXPECT_FLOAT_EQ(ui->_fillBarLosing->FillAmount(), 0.0f);
}

TEST_F(Hud, FalseRadialBarsComparesItsTextExactly) {
    struct Case {
        const char* type;
        Strings shown;
    };
    // A gauge's own word keeps that gauge and hides the other two, and "all" hides all three. Text
    // that matches no word exactly, even by one capital letter, leaves everything as it was.
    const Case cases[] = {
        {"simple", {"SimpleBar"}},
        {"losing", {"LosingBar"}},
        {"all", {}},
        {"Simple", {"ArrowBar", "SimpleBar", "LosingBar"}},
        {"ALL", {"ArrowBar", "SimpleBar", "LosingBar"}},
        {"", {"ArrowBar", "SimpleBar", "LosingBar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ShowAllGauges();
        ui->FalseRadialBars(c.type);
        EXPECT_EQ(Gauges(), c.shown);
    }
}

TEST_F(Hud, ATotalOfZeroIsAnErrorAndChangesNothing) {
    // Fills of 0.4 and 0.6 would be disturbed by a division that slipped through, whether it gave
    // infinity for 3 / 0 or NaN for 0 / 0.
    ui->Fill->SetFillAmount(0.4f);
    ui->_fillBarSimple->SetFillAmount(0.6f);
    ui->SetLinePBar(0, 3);
    ui->SetLinePBar(0, 0);
    ui->SetRadialBarArrow(0, 1);
    ui->SetRadialBarSimple(0, 0);
    // Four calls give four errors, so each one reports its own bad total once.
    EXPECT_EQ(Log::Count(LogLevel::Error), 4u);
    EXPECT_TRUE(Log::Contains("SetLinePBar(all 0"));
    EXPECT_TRUE(Log::Contains("needs a total other than 0"));
    EXPECT_FLOAT_EQ(ui->Fill->FillAmount(), 0.4f);
    EXPECT_FLOAT_EQ(ui->_fillBarSimple->FillAmount(), 0.6f);
    EXPECT_EQ(ui->ImageLineKnob->LocalPosition().x, 0.0f);
    EXPECT_NEAR(ui->ImageRadialKnob->LocalEulerAngles().z, 0.0f, 1e-4f);
    // The total has to be checked before any region is shown, or a rejected call would leave its
    // gauge on screen.
    EXPECT_EQ(Gauges(), Strings{});
    EXPECT_FALSE(ui->RegionLineBar->ActiveSelf());
}

TEST_F(Hud, UnassignedWidgetsAreReportedAndSkipped) {
    InGameUI* bare = SceneObject::Create("BareHUD")->AddComponent<InGameUI>();
    bare->Set();
    bare->SetLinePBar(10, 5);
    bare->SetStageBar(3, true);
    bare->SetRadialBarArrow(10, 5);
    bare->SetRadialBarSimple(10, 10);
    bare->SetRadialBarLosing(0.5f);
    bare->FalseRadialBars("all");
    // These frames let the losing gauge's fill routine run with its image missing as well.
    runtime->Run(3, 0.02);
    EXPECT_TRUE(Log::Contains("InGameUI: Fill is not assigned on 'BareHUD'"));
    EXPECT_TRUE(Log::Contains("InGameUI: _fillBarLosing is not assigned"));
    // A missing widget is reported below the error level, unlike a total of zero.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}
