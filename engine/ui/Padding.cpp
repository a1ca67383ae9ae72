/*
 * Registers the padding as a record rather than a component, with its four edges as authored
 * fields.
 */
#include "engine/ui/Padding.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
RecordRegistration<Padding> registration;
}

void Padding::Describe(TypeBuilder<Padding>& type) {
    type.Field("left", &Padding::left)
        .Field("right", &Padding::right)
        .Field("top", &Padding::top)
        .Field("bottom", &Padding::bottom);
}

} // namespace Engine
