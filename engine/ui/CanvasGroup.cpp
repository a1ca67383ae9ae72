/*
 * Registers the fade group as a component and exposes its alpha to authored data.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<CanvasGroup, Component> registration;
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& type) {
    type.Field("alpha", &CanvasGroup::alpha);
}

} // namespace Engine
