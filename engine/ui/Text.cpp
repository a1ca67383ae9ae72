/*
 * Registers the text element as a kind of Graphic and binds its authored field names to members.
 */
#include "engine/ui/Text.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Text, Graphic> registration;
}

void Text::Describe(TypeBuilder<Text>& type) {
    type.Field("text", &Text::text).Field("fontSize", &Text::fontSize)
        .Field("minFontSize", &Text::minFontSize)
        .Field("alignment", &Text::alignment);
}

} // namespace Engine
