/*
 * Registers the journey stop record with its two text fields, so a configuration can list stops as
 * content.
 */
#include "Velmora/Model/JourneyStop.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::RecordRegistration<JourneyStop> registration;
}

void JourneyStop::Describe(Engine::TypeBuilder<JourneyStop>& type) {
    type.Field("scene", &JourneyStop::scene).Field("room", &JourneyStop::room);
}

} // namespace Velmora::Model
