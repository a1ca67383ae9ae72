/*
 * Composes a level title and writes it into a label each time the object is enabled. OnEnable
 * picks the label, fills roomName from the scene if asked to, and passes the stored level number
 * to Title.
 */
#include "Velmora/Component/LevelTitleText.h"

#include "Velmora/Component/RoomName.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/SettingsStore.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<LevelTitleText, Engine::Component> registration;
}

void LevelTitleText::Describe(Engine::TypeBuilder<LevelTitleText>& type) {
    type.Field("text", &LevelTitleText::text)
        .Field("format", &LevelTitleText::format)
        .Field("roomName", &LevelTitleText::roomName)
        .Field("withRoomName", &LevelTitleText::withRoomName);
}

std::string LevelTitleText::Title(int level) const {
    std::string title = format;
    // Only the first {0} is replaced, and a format without one is kept as it is. Level 7 with the
    // room "Corner cafe" gives "Level 7  -  Corner cafe" in the default format.
    if (size_t at = title.find("{0}"); at != std::string::npos) title.replace(at, 3, std::to_string(level));
    if (!roomName.empty()) title += "  -  " + roomName;
    return title;
}

void LevelTitleText::OnEnable() {
    Engine::Text* label = text ? text.Get() : GetComponent<Engine::Text>();
    // An authored roomName takes precedence, and a name once found is kept for later enables.
    if (withRoomName && roomName.empty()) {
        Engine::Scene* scene = GetSceneObject().GetScene();
        if (const RoomName* room = scene ? scene->FindFirst<RoomName>() : nullptr) roomName = room->displayName;
    }
    // The same key the level loader counts in.
    if (label) label->text = Title(Engine::Settings::GetInt("NumLevel"));
}

} // namespace Velmora::Component
