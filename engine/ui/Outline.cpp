/*
 * Registers the outline component and lets authored data set its colour and offset.
 */
#include "engine/ui/Outline.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Outline, Component> registration;
}

void Outline::Describe(TypeBuilder<Outline>& type) {
    type.Field("effectColor", &Outline::effectColor).Field("effectDistance", &Outline::effectDistance);
}

} // namespace Engine
