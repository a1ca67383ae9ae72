#include "Velmora/Model/BuildingUnitConfigData.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::RecordRegistration<BuildingUnitConfigData> registration;
}

void BuildingUnitConfigData::Describe(Engine::TypeBuilder<BuildingUnitConfigData>& type) {
    type.Field("detailMovementOffset", &BuildingUnitConfigData::detailMovementOffset)
        .Field("detailMovementTime", &BuildingUnitConfigData::detailMovementTime)
        .Field("paintedRatioToSwitchToNextPart", &BuildingUnitConfigData::paintedRatioToSwitchToNextPart);
}

} // namespace Velmora::Model
