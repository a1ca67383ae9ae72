/*
 * Registers the row layout group under its LayoutGroup base and lets authored data set its
 * spacing.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<HorizontalLayoutGroup, LayoutGroup> registration;
}

void HorizontalLayoutGroup::Describe(TypeBuilder<HorizontalLayoutGroup>& type) {
    type.Field("spacing", &HorizontalLayoutGroup::spacing);
}

} // namespace Engine
