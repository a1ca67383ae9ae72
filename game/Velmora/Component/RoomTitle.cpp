/*
 * Writes the stored level number and the scene's room name into the Text on the same object, once
 * at start. If the scene, a RoomName or the Text is absent, the label is left as it is.
 */
#include "Velmora/Component/RoomTitle.h"

#include "Velmora/Component/RoomName.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<RoomTitle, Engine::Component> registration;
}

void RoomTitle::Describe(Engine::TypeBuilder<RoomTitle>&) {}

std::string RoomTitle::TitleFor(int levelNumber, const std::string& roomName) {
    // A stored number below 1 reads as level 1: 0 with "Corner cafe" gives "Level 1  -  Corner
    // cafe".
    return "Level " + std::to_string(std::max(1, levelNumber)) + "  -  " + roomName;
}

void RoomTitle::OnStart() {
    Engine::Scene* scene = GetSceneObject().GetScene();
    const RoomName* room = scene ? scene->FindFirst<RoomName>() : nullptr;
    Engine::Text* label = GetComponent<Engine::Text>();
    if (!room || !label) return;
    label->text = TitleFor(Engine::Settings::GetInt("NumLevel"), room->displayName);
}

} // namespace Velmora::Component
