/*
 * Registers the chair configuration record and ties each field to a text name. The name and the
 * member are given separately, so renaming a member leaves its registered name as it was.
 * BuildingUnit, only forward-declared in the header, is included here.
 */
#include "Velmora/Model/BuildingUnitConfigData.h"

#include "Velmora/Presenter/BuildingUnit.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::RecordRegistration<BuildingUnitConfigData> registration;
}

void BuildingUnitConfigData::Describe(Engine::TypeBuilder<BuildingUnitConfigData>& type) {
    type.Field("lightMaterial", &BuildingUnitConfigData::lightMaterial)
        .Field("darkMaterial", &BuildingUnitConfigData::darkMaterial)
        .Field("buildingUnits", &BuildingUnitConfigData::buildingUnits)
        .Field("detailMovementOffset", &BuildingUnitConfigData::detailMovementOffset)
        .Field("detailMovementTime", &BuildingUnitConfigData::detailMovementTime)
        .Field("paintedRatioToSwitchToNextPart", &BuildingUnitConfigData::paintedRatioToSwitchToNextPart);
}

} // namespace Velmora::Model
