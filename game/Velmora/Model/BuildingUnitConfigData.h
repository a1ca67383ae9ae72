#pragma once
#include "Velmora/Model/IConfigData.h"

#include "engine/core/Component.h"

namespace Velmora::Model {

/// The chair configuration.
struct BuildingUnitConfigData : IConfigData {
    float detailMovementOffset = 0.75f;
    float detailMovementTime = 0.5f;
    float paintedRatioToSwitchToNextPart = 0.1f;

    static void Describe(Engine::TypeBuilder<BuildingUnitConfigData>& type);
};

} // namespace Velmora::Model
