/*
 * Registers VerticalLayoutGroup as a LayoutGroup type and binds spacing, the one field it adds
 * itself.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<VerticalLayoutGroup, LayoutGroup> registration;
}

void VerticalLayoutGroup::Describe(TypeBuilder<VerticalLayoutGroup>& type) {
    type.Field("spacing", &VerticalLayoutGroup::spacing);
}

} // namespace Engine
