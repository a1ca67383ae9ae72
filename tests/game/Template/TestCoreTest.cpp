/*
 * Presses a cube on screen through the event system and checks what its component makes the level
 * manager do. The fixture prepares a level list, a scene builder, a manager, a main camera and the
 * cube, and counts the manager's win and lost events. Each test sets the button type before
 * pressing, since the type decides the action.
 */
#include "Template/TestCore.h"
#include "Template/LevelLoader.h"
#include "Template/LevelManager.h"
#include "support/GameFixture.h"

#include "engine/camera/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/ui/EventSystem.h"

using namespace Engine;
using namespace GameTests;

namespace {

class DebugControl : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The static instance outlives a single test, so it is cleared before a new manager is
        // created.
        LevelManager::Instance = nullptr;
        content->Write("Levels.json", R"({"type": "LevelLoader", "fields": {"NameScene": ["A"]}})");
        runtime->SetSceneBuilder([](const std::string& name) {
            auto scene = std::make_unique<Scene>(name);
            // The marker exists only in built scenes, which lets the restart test tell a reloaded
            // scene from the one set up here.
            scene->Add(std::make_unique<SceneObject>("Marker"));
            return scene;
        });
        manager = SceneObject::Create("LevelManager")->AddComponent<LevelManager>();
        manager->LevelLoader = Assets::Load<LevelLoader>("Levels.json");
        SceneObject* camera = SceneObject::Create("Camera");
        camera->AddComponent<Camera>()->isMain = true;
        camera->GetTransform().SetPosition({0, 0, -5});
        cube = SceneObject::Create("Cube");
        cube->AddComponent<BoxCollider>();
        core = cube->AddComponent<TestCore>();
        manager->OnLevelWin.Subscribe([this] { wins++; });
        manager->OnLevelLost.Subscribe([this] { losses++; });
        Frame();
    }
    // Sends a full press, down and up at the same point of pointer 0, and runs one frame. The cube
    // needs its collider and a camera that sees it, or no screen point is found.
    void PressCube() {
        Vector2 point;
        ASSERT_TRUE(ScenarioRunner::ScreenPointOf(*cube, point));
        EventSystem::Current()->PointerDown(0, point);
        EventSystem::Current()->PointerUp(0, point);
        Frame();
    }
    LevelManager* manager = nullptr;
    SceneObject* cube = nullptr;
    TestCore* core = nullptr;
    int wins = 0, losses = 0;
};

} // namespace

TEST_F(DebugControl, PressingTheObjectActsByItsType) {
    EXPECT_EQ(core->TypeButton, TypeButton::Lose); // the default
    PressCube();
    EXPECT_EQ(losses, 1);
    core->TypeButton = TypeButton::Win;
    PressCube();
    EXPECT_EQ(wins, 1);
    core->TypeButton = static_cast<TypeButton>(7);
    PressCube();
    EXPECT_TRUE(Log::Contains("TestCore: TypeButton 7 is out of range"));
    // The total stays at 2, so the unlisted value raised neither event.
    EXPECT_EQ(wins + losses, 2);
}

TEST_F(DebugControl, RestartReloadsTheActiveSceneAndKeepsTheCounters) {
    Settings::SetInt("NumLevel", 4);
    Settings::SetInt("NumScene", 2);
    core->TypeButton = TypeButton::Restart;
    PressCube();
    Frame();
    // The reload goes by the active scene's own name and not by the level list, whose only entry
    // is "A".
    EXPECT_EQ(runtime->ActiveSceneName(), "Untitled");
    EXPECT_TRUE(GetScene().Find("Marker"));
    EXPECT_EQ(Settings::GetInt("NumLevel"), 4);
    EXPECT_EQ(Settings::GetInt("NumScene"), 2);
}
