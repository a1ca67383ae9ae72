/*
 * Registers PartMask as a record at static initialisation and lists its four fields by name, so
 * the type system can reach them.
 */
#include "Velmora/Model/PartMask.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::RecordRegistration<PartMask> registration;
}

void PartMask::Describe(Engine::TypeBuilder<PartMask>& type) {
    type.Field("path", &PartMask::path)
        .Field("width", &PartMask::width)
        .Field("height", &PartMask::height)
        .Field("excluded", &PartMask::excluded);
}

} // namespace Velmora::Model
