/*
 * Registers the mask set as an asset type and names its two fields, with the part list made of
 * PartMask records.
 */
#include "Velmora/Model/ReachableMaskSet.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::TypeRegistration<ReachableMaskSet, Engine::Asset> registration;
}

void ReachableMaskSet::Describe(Engine::TypeBuilder<ReachableMaskSet>& type) {
    type.Field("chair", &ReachableMaskSet::chair).Field("parts", &ReachableMaskSet::parts);
}

} // namespace Velmora::Model
