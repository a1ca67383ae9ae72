/*
 * Registers the component type under Component and binds its two flags to their authored field
 * names.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Rigidbody, Component> registration;
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& type) {
    type.Field("isKinematic", &Rigidbody::isKinematic).Field("useGravity", &Rigidbody::useGravity);
}

} // namespace Engine
