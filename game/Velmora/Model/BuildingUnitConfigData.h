#pragma once
#include "Velmora/Model/IConfigData.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

#include <vector>

namespace Velmora::Presenter {
class BuildingUnit;
}

namespace Velmora::Model {

/// The chair configuration.
struct BuildingUnitConfigData : IConfigData {
    /// Copied into every material slot of a detail part when its painting pass begins.
    Engine::Ref<Engine::Material> lightMaterial;
    Engine::Ref<Engine::Material> darkMaterial;
    /// The chair templates (the BuildingUnit on each template's root); one is drawn per level.
    std::vector<Engine::Ref<Presenter::BuildingUnit>> buildingUnits;
    float detailMovementOffset = 0.75f;
    float detailMovementTime = 0.5f;
    float paintedRatioToSwitchToNextPart = 0.1f;

    static void Describe(Engine::TypeBuilder<BuildingUnitConfigData>& type);
};

} // namespace Velmora::Model
