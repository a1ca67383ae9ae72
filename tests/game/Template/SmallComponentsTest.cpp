/*
 * Puts the leaderboard, the frame counter, the depth flag and the billboard on bare scene objects
 * and checks what they leave behind. A test adds the component, sets its public fields and, apart
 * from the depth flag, which acts as soon as its object is active, advances time with Frame or the
 * runtime. Results are read from fields, Text components and transforms, and a missing Text or
 * camera is looked for in the log.
 */
#include "Template/FPSCounter.h"
#include "Template/FixMobileDepth.h"
#include "Template/LeaderBoard.h"
#include "Velmora/Component/Billboard.h"
#include "support/GameFixture.h"
#include "support/VectorExpect.h"

#include "engine/math/Rotation.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

using SmallComponents = GameTests::GameTest;

using EngineTests::ExpectNear;

// Both texts are children of the zone, so one active flag on the zone shows or hides the whole
// row.
StatisticsUi Row(int index) {
    SceneObject* zone = SceneObject::Create("Row" + std::to_string(index));
    StatisticsUi row;
    row.Zone = zone;
    row.Name = SceneObject::Create("Name", zone)->AddComponent<Text>();
    row.Power = SceneObject::Create("Power", zone)->AddComponent<Text>();
    return row;
}

} // namespace

TEST_F(SmallComponents, LeaderBoardTimerWrapsToZeroOnceItReachesThePeriod) {
    auto* board = SceneObject::Create("Board")->AddComponent<LeaderBoard>();
    board->_timeUpdate = 1.0f;
    // The fourth frame brings the timer to 1.2, past the period of 1. It restarts at 0 rather than
    // at the 0.2 left over, so the fifth reads 0.3.
    const float expected[] = {0.3f, 0.6f, 0.9f, 0.0f, 0.3f};
    for (float timer : expected) {
        Frame(0.3);
        EXPECT_NEAR(board->_timerUpdate, timer, 1e-6f);
    }
}

TEST_F(SmallComponents, LeaderBoardShowsTheStrongestFirstAndHidesRowsWithoutEntry) {
    auto* board = SceneObject::Create("Board")->AddComponent<LeaderBoard>();
    board->_timeUpdate = 1.0f;
    for (int i = 0; i < 4; ++i)
        board->ListUiZone.push_back(Row(i));
    // Three entries for four rows leave one row to hide. Ann and Cid tie at 40 and must keep the
    // order of the list.
    board->_listUiLead = {{"Ann", 40, nullptr}, {"Bob", 75, nullptr}, {"Cid", 40, nullptr}};
    Frame(); // the first refresh comes before the first frame
    std::vector<std::string> shown;
    for (const StatisticsUi& row : board->ListUiZone) {
        if (row.Zone->ActiveSelf()) shown.push_back(row.Name->text + " " + row.Power->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Bob 75", "Ann 40", "Cid 40"}));

    board->_listUiLead.push_back({"Dee", 90, nullptr});
    board->_listUiLead.push_back({"Eve", 10, nullptr}); // more entries than rows: the weakest is left out
    Frame(1.0);                                         // the timer wraps: a refresh
    EXPECT_TRUE(board->ListUiZone[3].Zone->ActiveSelf());
    EXPECT_EQ(board->ListUiZone[0].Name->text, "Dee");
    // The order is now Dee 90, Bob 75, Ann 40, Cid 40, Eve 10, so the fourth and last row holds
    // Cid.
    EXPECT_EQ(board->ListUiZone[3].Name->text, "Cid");

    // This fifth row would be Eve's, so the refresh does have an entry for it and must pass over
    // it. The check is that the call returns.
    board->ListUiZone.push_back(StatisticsUi{}); // a row left empty in content is skipped
    board->UpdateLeaderBoard();
}

TEST_F(SmallComponents, FPSCounterShowsTheFramesOfTheLastCompleteRealSecond) {
    SceneObject* object = SceneObject::Create("FPS");
    Text* text = object->AddComponent<Text>();
    auto* counter = object->AddComponent<FPSCounter>();
    int frames = 0;
    // The limit of 100 frames ends the loop even if the counter never leaves 0.
    while (counter->_counter == 0 && frames < 100) {
        EXPECT_EQ(text->text, frames == 0 ? "" : "FPS: 0");
        Frame(1.0 / 30.0);
        ++frames;
    }
    // Thirty steps of 1/30 may add up to just under one second in floating point, and then a 31st
    // frame completes it.
    EXPECT_TRUE(frames == 30 || frames == 31) << frames;
    EXPECT_EQ(counter->_counter, frames);
    EXPECT_EQ(text->text, "FPS: " + std::to_string(frames));
    // Nothing is carried into the next second: both the frame count and the timer restart at 0.
    EXPECT_EQ(counter->_accumulator, 0);
    EXPECT_EQ(counter->_timer, 0.0f);

    runtime->RunFor(1.0, 1.0 / 30.0);
    EXPECT_TRUE(counter->_counter == 30 || counter->_counter == 31) << counter->_counter;

    // With game time stopped (the menu) it still shows the screen's rate, here 60 frames a second.
    Time::SetTimeScale(0.0f);
    // 150 frames are 2.5 seconds, so even if the second under way began at the old rate, a full
    // one at 60 follows it.
    runtime->Run(150, 1.0 / 60.0);
    EXPECT_TRUE(counter->_counter == 60 || counter->_counter == 61) << counter->_counter;
    EXPECT_EQ(text->text, "FPS: " + std::to_string(counter->_counter));
    Time::SetTimeScale(1.0f);
}

TEST_F(SmallComponents, FPSCounterWithoutTextCountsAndWarns) {
    auto* counter = SceneObject::Create("FPS")->AddComponent<FPSCounter>();
    // The second frame completes a second (0.5 + 0.5) and publishes 2; the third only opens the
    // next one.
    runtime->Run(3, 0.5);
    EXPECT_TRUE(Log::Contains("FPSCounter: There is no Text on 'FPS'"));
    EXPECT_EQ(counter->_counter, 2);
}

TEST_F(SmallComponents, FixMobileDepthAddsTheDepthFlagAndKeepsTheOthers) {
    // A flag the engine's mode has no name for stands for the others (normals, say).
    const auto normals = static_cast<DepthTextureMode>(2);
    struct Case {
        DepthTextureMode before;
        int after;
    };
    for (const Case& c : {Case{DepthTextureMode::None, 1}, Case{DepthTextureMode::Depth, 1}, Case{normals, 3},
                          Case{static_cast<DepthTextureMode>(3), 3}}) {
        SCOPED_TRACE(static_cast<int>(c.before));
        SceneObject* object = SceneObject::Create("Camera");
        // The object stays inactive while it is put together, so the component first acts with the
        // camera in place and its mode already set to c.before.
        object->SetActive(false);
        Camera* camera = object->AddComponent<Camera>();
        camera->depthTextureMode = c.before;
        object->AddComponent<FixMobileDepth>();
        object->SetActive(true);
        EXPECT_EQ(static_cast<int>(camera->depthTextureMode), c.after);
    }
    SceneObject::Create("NoCamera")->AddComponent<FixMobileDepth>();
    EXPECT_TRUE(Log::Contains("FixMobileDepth: There is no Camera on 'NoCamera'"));
}

TEST_F(SmallComponents, BillboardTurnsAsTheCameraWhereverItStands) {
    SceneObject* cameraObject = SceneObject::Create("Camera");
    cameraObject->AddComponent<Camera>()->isMain = true;
    auto* near = SceneObject::Create("Near")->AddComponent<Velmora::Component::Billboard>();
    auto* far = SceneObject::Create("Far")->AddComponent<Velmora::Component::Billboard>();
    // Off to the side, a billboard aimed at the camera's position would get another direction than
    // Near, so equal axes show that only the camera's rotation counts.
    far->GetTransform().SetPosition({30.0f, -4.0f, 12.0f});
    Frame();
    for (auto* billboard : {near, far}) {
        ExpectNear(billboard->GetTransform().Forward(), {0.0f, 0.0f, -1.0f});
        ExpectNear(billboard->GetTransform().Up(), {0.0f, 1.0f, 0.0f});
    }

    // With pitch as well as yaw the camera's up axis tilts too, so the billboard has to take over
    // both axes.
    cameraObject->GetTransform().SetEulerAngles({30.0f, 120.0f, 0.0f});
    Frame();
    const Transform& view = cameraObject->GetTransform();
    for (auto* billboard : {near, far}) {
        ExpectNear(billboard->GetTransform().Forward(), -view.Forward());
        ExpectNear(billboard->GetTransform().Up(), view.Up());
    }
}

TEST_F(SmallComponents, ABillboardCreatedBeforeAnyCameraKeepsItsRotation) {
    auto* billboard = SceneObject::Create("Sign")->AddComponent<Velmora::Component::Billboard>();
    // A yaw of 45 differs from the default 0, so a rotation that was reset would show in the last
    // check.
    billboard->GetTransform().SetEulerAngles({0.0f, 45.0f, 0.0f});
    SceneObject::Create("LateCamera")->AddComponent<Camera>(); // not picked up later
    Frame();
    EXPECT_TRUE(Log::Contains("Velmora.Component.Billboard: There is no main camera"));
    EXPECT_NEAR(billboard->GetTransform().EulerAngles().y, 45.0f, 1e-3f);
}
