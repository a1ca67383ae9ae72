/*
 * Registers the common base of drawn elements and exposes its tint and pointer flag.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Graphic, Component> registration;
}

void Graphic::Describe(TypeBuilder<Graphic>& type) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

} // namespace Engine
