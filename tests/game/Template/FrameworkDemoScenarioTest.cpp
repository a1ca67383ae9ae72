/*
 * Plays the shipped demo level with scripts and checks how it ends: lost over the edge, won on the
 * goal, and not won after a loss. SetUp() loads the level; each test then makes one Trace and
 * hands it to one or more Play() calls, which carry on the same running scene. The stick stays as
 * the last script set it, so a later script that only waits lets the hero walk on. Results are
 * read from the entries the trace gathered over the test's scripts and from the state of the
 * scene's objects.
 */
#include "Template/CamFollower.h"
#include "Template/CanvasControl.h"
#include "Template/CharacterControl.h"
#include "Template/GoalZone.h"
#include "Template/LevelManager.h"
#include "support/ShippedGameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/data/SceneCatalog.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <set>

using namespace Engine;
using Json = nlohmann::json;

namespace {

// Plays the framework demo level as it ships: start, walk right with the stick, fall off the edge.
class FrameworkDemo : public GameTests::ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        // An ASSERT that fails in the base SetUp() returns from that function only, so this one
        // has to stop by itself before it uses the runtime.
        if (HasFatalFailure()) return;
        Analytics::Initialize(); // as the boot scene does
        runtime->LoadScene("FrameworkDemo");
        Frame();
        ASSERT_EQ(runtime->ActiveSceneName(), "FrameworkDemo");
    }
    void Play(Trace& trace, const std::string& script) {
        ScenarioRunner runner(*runtime, trace, 1.0 / 30.0);
        ASSERT_TRUE(runner.Load(script, "framework_demo.script"))
            << ::testing::PrintToString(runner.Errors());
        ASSERT_TRUE(runner.Run()) << ::testing::PrintToString(runner.Errors());
    }
    SceneObject& Find(const std::string& path) {
        SceneObject* object = GetScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    bool Shown(const std::string& path) { return Find(path).ActiveInHierarchy(); }
    /// The goal pad and the hero lie on screen, and no panel of the screens is drawn over the pad.
    void ExpectTheGoalInSight(const std::string& when) {
        Camera* camera = Camera::Main();
        ASSERT_NE(camera, nullptr);
        const Vector2 size = Camera::ScreenSize();
        for (const char* path : {"Goal/Pad", "Hero"}) {
            const Vector3 at = camera->WorldToScreenPoint(Find(path).GetTransform().Position());
            // A positive z means ahead of the camera. It is needed besides x and y, since a point
            // behind the lens can also project to a place within the screen.
            EXPECT_GT(at.z, 0.0f) << path << " " << when;
            EXPECT_GT(at.x, 0.0f) << path << " " << when;
            EXPECT_LT(at.x, size.x) << path << " " << when;
            EXPECT_GT(at.y, 0.0f) << path << " " << when;
            EXPECT_LT(at.y, size.y) << path << " " << when;
        }
        const Vector3 pad = camera->WorldToScreenPoint(Find("Goal/Pad").GetTransform().Position());
        // From screen pixels to the canvas's units, 1080 across: on a screen 540 wide the factor
        // is 2 and pixel 270 becomes 540. ScreenRect() is compared in those units.
        const Vector2 point = Vector2(pad.x, pad.y) * (1080.0f / size.x);
        for (Graphic* graphic : Find("Canvas/InGame").GetComponentsInChildren<Graphic>()) {
            auto* rect = dynamic_cast<RectTransform*>(&graphic->GetTransform());
            if (!rect || !graphic->IsActiveAndEnabled()) continue;
            EXPECT_FALSE(rect->ScreenRect().Contains(point))
                << graphic->GetSceneObject().Path() << " covers the goal " << when;
        }
    }
    static std::vector<std::string> Sounds(const Trace& trace) {
        std::vector<std::string> names;
        for (const Json& entry : trace.OfKind("sound"))
            names.push_back(entry["name"]);
        return names;
    }
};

} // namespace

TEST_F(FrameworkDemo, WalkingOffTheEdgeLosesTheLevel) {
    Trace trace(*runtime);
    Play(trace, R"(
        frames 20
        tap Canvas/Menu/StartButton
        joystick 1 0
        seconds 1.5
    )");
    // Mid-way through stage 2: the HUD, the hint, a praise pop-up, the follow camera.
    EXPECT_TRUE(Shown("Canvas/InGame"));
    EXPECT_TRUE(Shown("Canvas/InGame/Tutorial/Hint1"));
    EXPECT_FALSE(Shown("Canvas/InGame/Tutorial/Hint2"));
    EXPECT_TRUE(Shown("Canvas/InGame/HUD/StageBar/Stage1"));
    EXPECT_FALSE(Shown("Canvas/InGame/HUD/StageBar/Stage2"));
    EXPECT_TRUE(Shown("Canvas/InGame/HUD/SimpleBar"));
    EXPECT_FALSE(Shown("Canvas/InGame/HUD/ArrowBar"));
    int praised = 0;
    for (const char* name : {"WowNice", "WowGood", "WowGreat"})
        praised += Shown(std::string("Canvas/InGame/Praise/") + name);
    EXPECT_EQ(praised, 1);
    const Vector3 hero = Find("Hero").GetTransform().Position();
    // 4.5 units in the 1.5 s of walking, so about 3 units per second.
    EXPECT_NEAR(hero.x, 4.5f, 0.25f);
    EXPECT_EQ(hero.y, 0.0f); // on the ground
    // The knob is expected at 250 for x = 0 and at -250 for x = 9, so at 4.5 it stands at 0. The
    // tolerance of 6 equals about 0.11 units of walk.
    const float knob =
        Find("Canvas/InGame/HUD/LineBar/Knob").GetComponent<RectTransform>()->anchoredPosition.x;
    EXPECT_NEAR(knob, 250.0f - 500.0f * hero.x / 9.0f,
                6.0f); // the walk is counted from the demo's first frame
    // The camera follows without turning with the hero, so the goal stays where the player saw it.
    ExpectTheGoalInSight("mid-way");
    EXPECT_EQ(Find("Canvas/InGame/LeaderBoard/Row0/Row0Name").GetComponent<Text>()->text, "Kasia");
    // The first second also counts the frames of the menu, when game time stood still.
    EXPECT_THAT(Find("Overlay/FPS").GetComponent<Text>()->text, ::testing::MatchesRegex("FPS: [3-9][0-9]"));

    // The stick is still held to the right, so these 4 seconds take the hero over the edge.
    Play(trace, R"(
        seconds 4
        inspect Canvas/Lost
    )");
    std::vector<std::string> texts;
    double failAt = -1, lostAt = -1;
    for (const Json& entry : trace.Entries()) {
        // The kind is tested first because entry is const: reading a key that it lacks is not
        // allowed, and entries of other kinds need not have a status.
        if (entry["kind"] == "analytics" && entry["status"] == "fail") failAt = entry["time"];
        if (entry["kind"] == "log") {
            texts.push_back(entry["text"]);
            if (entry["text"] == "Level Lost") lostAt = entry["time"];
        }
    }
    ASSERT_GE(failAt, 0.0) << "no analytics fail event";
    ASSERT_GE(lostAt, 0.0) << "no \"Level Lost\"";
    // The tolerance is a little more than one frame of 1/30 s (0.033).
    EXPECT_NEAR(lostAt - failAt, 1.0, 0.05); // the authored delay
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Level Lost"), 1);
    std::vector<std::string> statuses;
    for (const Json& entry : trace.OfKind("analytics"))
        statuses.push_back(entry["status"]);
    // The whole list is compared, so a second start or a complete after the loss would show as
    // well.
    EXPECT_EQ(statuses, (std::vector<std::string>{"start", "fail"}));
    ASSERT_EQ(trace.OfKind("inspect").size(), 1u);
    EXPECT_TRUE(trace.OfKind("inspect")[0]["activeSelf"].get<bool>());

    EXPECT_LT(Find("Hero").GetTransform().Position().y, -2.0f);
    EXPECT_GT(Find("Hero").GetTransform().Position().x, 9.0f);
    EXPECT_FALSE(CamFollower::Instance->Target); // the camera let go at the loss
    // The drop is heard as it begins, the loss when it is declared.
    std::vector<std::string> sounds = Sounds(trace);
    auto fall = std::find(sounds.begin(), sounds.end(), "fall");
    ASSERT_NE(fall, sounds.end()) << ::testing::PrintToString(sounds);
    // The search starts at the fall, so a loss sounded before it would not count.
    EXPECT_NE(std::find(fall, sounds.end(), "lose"), sounds.end()) << ::testing::PrintToString(sounds);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "win"), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

TEST_F(FrameworkDemo, WalkingOntoTheGoalWinsTheLevelAndStopsTheHero) {
    Trace trace(*runtime);
    Play(trace, R"(
        frames 20
        tap Canvas/Menu/StartButton
        seconds 0.5
    )");
    auto* model = Find("Hero/Model").GetComponent<Animator>();
    ASSERT_NE(model, nullptr);
    EXPECT_THAT(model->CurrentState(), ::testing::StartsWith("Idle"));
    ExpectTheGoalInSight("at the start");
    Play(trace, R"(
        joystick 1 0
        seconds 1.0
    )");
    EXPECT_THAT(model->CurrentState(), ::testing::StartsWith("Walk"));
    EXPECT_EQ(Find("Hero").GetTransform().Position().y, 0.0f); // the walk's bob is the model's alone
    // With the second before, the hero walks 2.2 s to the right, some 6.6 units at about 3 per
    // second; then the stick points along z and stays there to the end.
    Play(trace, R"(
        seconds 1.2
        joystick 0 1
        seconds 1.5
        seconds 3
    )");
    std::vector<std::string> statuses;
    for (const Json& entry : trace.OfKind("analytics"))
        statuses.push_back(entry["status"]);
    EXPECT_EQ(statuses, (std::vector<std::string>{"start", "complete"}));
    EXPECT_TRUE(Shown("Canvas/Win"));
    EXPECT_FALSE(Shown("Canvas/Lost"));
    // The hero stopped on the goal instead of walking on off the edge.
    const Vector3 hero = Find("Hero").GetTransform().Position();
    // Unstopped, the hero would go on for 4.5 s, about 13.5 units along z. A z between 2.0 and 3.6
    // shows that the walk ended although the stick was still pushed.
    EXPECT_GT(hero.z, 2.0f);
    EXPECT_LT(hero.z, 3.6f);
    EXPECT_EQ(hero.y, 0.0f);
    EXPECT_THAT(model->CurrentState(), ::testing::StartsWith("Idle"));
    const std::vector<std::string> sounds = Sounds(trace);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "win");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "fall"), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(FrameworkDemo, TheGoalWinsNothingOnceTheLevelIsLost) {
    Trace trace(*runtime);
    Play(trace, "frames 20\ntap Canvas/Menu/StartButton\nframes 5\n");
    ASSERT_NE(LevelManager::Instance.Get(), nullptr);
    // The loss is declared directly and the hero set on the goal at once, so the 10 frames test
    // the goal alone, with no walk to the edge involved.
    LevelManager::Instance->LevelLost();
    SceneObject& goal = Find("Goal");
    Find("Hero").GetTransform().SetPosition(goal.GetTransform().Position());
    Play(trace, "frames 10\n");
    EXPECT_FALSE(goal.GetComponent<GoalZone>()->Reached());
    std::vector<std::string> statuses;
    for (const Json& entry : trace.OfKind("analytics"))
        statuses.push_back(entry["status"]);
    EXPECT_EQ(statuses, (std::vector<std::string>{"start", "fail"}));
}

TEST_F(FrameworkDemo, TheStartTellsOfThePadAndTheWinThrowsSmallConfettiAroundTheHero) {
    EXPECT_NE(Find("Canvas/Menu").GetComponentInChildren<Text>()->text.find("golden pad"), std::string::npos);
    Trace trace(*runtime);
    Play(trace, "frames 2\ntap Canvas/Menu/StartButton\nframes 5\n");
    ASSERT_NE(LevelManager::Instance.Get(), nullptr);
    Find("Hero").GetTransform().SetPosition(Find("Goal").GetTransform().Position());
    // 20 frames are about 0.67 s, enough for the win to come and for confetti to be in the air
    // still.
    Play(trace, "frames 20\n");
    const Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    size_t pieces = 0;
    // Red, green and blue only; the set counts a colour shared by several systems once.
    std::set<std::vector<float>> colours;
    for (ParticleSystem* system : Find("MainCamera/Confetti").GetComponentsInChildren<ParticleSystem>()) {
        colours.insert({system->StartColor().r, system->StartColor().g, system->StartColor().b});
        for (const auto& particle : system->Particles()) {
            ++pieces;
            // Small on screen: well ahead of the lens, a few hundredths of the screen across.
            const Vector3 screen = camera->WorldToScreenPoint(particle.position);
            EXPECT_GT(screen.z, 2.0f);
            // The piece's size over the extent of the view at its depth. With a field of view of
            // 60 degrees and z = 5 that extent is 2 x 5 x 0.577 = 5.77, so a size of 0.1 gives
            // 0.017 and passes, while 0.2 gives 0.035 and fails.
            const float share = particle.size / (2.0f * screen.z * std::tan(glm::radians(camera->FieldOfView()) * 0.5f));
            EXPECT_LT(share, 0.03f);
        }
    }
    // Without this the checks in the loop would pass on no pieces at all.
    EXPECT_GE(pieces, 12u);
    EXPECT_GE(colours.size(), 3u);
}
