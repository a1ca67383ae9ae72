#pragma once
// The name of the room a level scene is set in ("Corner cafe"), authored on the scene's room
// object, for whatever shows it (the level header).
#include "engine/core/Component.h"

#include <string>

namespace Velmora::Component {

class RoomName : public Engine::Component {
public:
    std::string displayName;

    static void Describe(Engine::TypeBuilder<RoomName>& type);
};

} // namespace Velmora::Component
