/*
 * Registers SeatPoint as a component type; it has no authored fields to describe.
 */
#include "Velmora/Component/SeatPoint.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<SeatPoint, Engine::Component> registration;
}

} // namespace Velmora::Component
