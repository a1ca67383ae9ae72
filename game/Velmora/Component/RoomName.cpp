/*
 * Registers the component and its displayName field with the engine; LevelTitleText and RoomTitle
 * read that name.
 */
#include "Velmora/Component/RoomName.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<RoomName, Engine::Component> registration;
}

void RoomName::Describe(Engine::TypeBuilder<RoomName>& type) {
    type.Field("displayName", &RoomName::displayName);
}

} // namespace Velmora::Component
