/*
 * Registers the paint colour record, whose name, colour and cost fields can then be read from a
 * configuration's colour list.
 */
#include "Velmora/Model/PaintColour.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::RecordRegistration<PaintColour> registration;
}

void PaintColour::Describe(Engine::TypeBuilder<PaintColour>& type) {
    type.Field("name", &PaintColour::name).Field("color", &PaintColour::color).Field("cost", &PaintColour::cost);
}

} // namespace Velmora::Model
