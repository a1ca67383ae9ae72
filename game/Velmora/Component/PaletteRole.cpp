/*
 * Registers the component and the slot names, so that content can give a slot as the text
 * "Header", "Panel" or "Light" instead of a number.
 */
#include "Velmora/Component/PaletteRole.h"

#include "engine/core/TypeInfo.h"
#include "engine/data/EnumInfo.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<PaletteRole, Engine::Component> registration;
Engine::EnumRegistration<PaletteSlot> slots(
    {{"Header", PaletteSlot::Header}, {"Panel", PaletteSlot::Panel}, {"Light", PaletteSlot::Light}});
} // namespace

void PaletteRole::Describe(Engine::TypeBuilder<PaletteRole>& type) {
    type.Field("slot", &PaletteRole::slot);
}

} // namespace Velmora::Component
