#pragma once
// The level header's label: "Level 7  -  Corner cafe", from the stored level number (1 when the
// scene runs without the boot scene) and the scene's RoomName; without a RoomName the authored
// text stays.
#include "engine/core/Component.h"

#include <string>

namespace Velmora::Component {

class RoomTitle : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<RoomTitle>& type);

    static std::string TitleFor(int levelNumber, const std::string& roomName);

protected:
    void OnStart() override;
};

} // namespace Velmora::Component
