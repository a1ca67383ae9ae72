#pragma once
// A label that names the level: the stored level number in format ("Level {0}" reads "Level 7")
// and the room's name after a dash: roomName, or with withRoomName the name the scene's RoomName
// gives, so each room is named once. Written each time it is shown.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace Velmora::Component {

class LevelTitleText : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<LevelTitleText>& type);

    /// The label; the text on this object when not set.
    Engine::Ref<Engine::Text> text;
    std::string format = "Level {0}";
    std::string roomName;
    bool withRoomName = false;

    /// The title for a level number.
    std::string Title(int level) const;

protected:
    void OnEnable() override;
};

} // namespace Velmora::Component
