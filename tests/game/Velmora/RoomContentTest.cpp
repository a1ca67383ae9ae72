// The rooms that ship: every level of the level list is a room of its own, named in its header.
#include "Template/LevelLoader.h"
#include "Velmora/Component/RoomName.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/Assets.h"
#include "engine/render/SceneLighting.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Text.h"

#include <set>

using Velmora::Component::RoomName;

namespace {

class Rooms : public GameTests::ShippedGameTest {};

} // namespace

TEST_F(Rooms, EveryListedLevelIsARoomOfItsOwnWithItsNameInTheHeader) {
    auto* list = Engine::Assets::Load<LevelLoader>("Levels/LevelLoader.json");
    ASSERT_NE(list, nullptr);
    // Keeps the loop from passing on a short or empty list.
    ASSERT_GE(list->NameScene.size(), 6u);
    // Every room's header must show this one stored number, whatever its place in the list.
    Engine::Settings::SetInt("NumLevel", 12);
    std::set<std::string> names;
    for (const std::string& scene : list->NameScene) {
        // Adds the scene's name to any failure inside the loop.
        SCOPED_TRACE(scene);
        runtime->LoadScene(scene);
        Frame();
        Frame();
        // Stops here if the load failed, or the room of another scene would be checked under this
        // name.
        ASSERT_EQ(runtime->ActiveSceneName(), scene);
        auto* room = runtime->ActiveScene().FindFirst<RoomName>();
        ASSERT_NE(room, nullptr);
        EXPECT_FALSE(room->displayName.empty());
        names.insert(room->displayName);
        EXPECT_NE(room->GetComponent<Engine::SceneLighting>(), nullptr);
        EXPECT_GT(room->GetSceneObject().ChildCount(), 4u) << "walls, floor and props of its own";
        Engine::SceneObject* label = runtime->ActiveScene().Find("LevelHeader/Back/Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetComponent<Engine::Text>()->text, "Level 12  -  " + room->displayName);
    }
    // A set drops repeats, so two rooms with the same name would leave it smaller than the list.
    EXPECT_EQ(names.size(), list->NameScene.size());
}
