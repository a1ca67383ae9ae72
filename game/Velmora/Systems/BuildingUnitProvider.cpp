/*
 * Clones one randomly drawn chair template and shares the copy through a static reference, which
 * the camera orbits read as their pivot and the final stage reads to finish and place the chair.
 * GetBuildingUnit has to succeed before those readers find a chair.
 */
#include "Velmora/Systems/BuildingUnitProvider.h"

#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

#include <string>

namespace Velmora::Systems {

Engine::Ref<Presenter::BuildingUnit> BuildingUnitProvider::_providedUnit;

namespace {
struct StartupHook {
    StartupHook() {
        Engine::Runtime::AddStartupHook(Engine::StartupPhase::BeforeFirstSceneLoad,
                                        &BuildingUnitProvider::ResetProvidedUnit);
    }
} startupHook;

std::string ClassName() {
    return Engine::DottedTypeName(typeid(BuildingUnitProvider));
}
} // namespace

void BuildingUnitProvider::ResetProvidedUnit() {
    _providedUnit = nullptr;
}

Presenter::BuildingUnit* BuildingUnitProvider::GetBuildingUnit() {
    // Emptied before anything can fail, so neither early return leaves the chair of an earlier
    // draw in the slot.
    _providedUnit = nullptr;
    const auto* config = Model::ConfigDataSO<Model::BuildingUnitConfigData>::Instance();
    if (!config || config->Data().buildingUnits.empty()) {
        Engine::Log::Warning(ClassName() +
                             ": There is no chair template to draw from; the level has no chair.");
        return nullptr;
    }
    const auto& templates = config->Data().buildingUnits;
    int index = Engine::Random::Range(0, static_cast<int>(templates.size()));
    // A filled list can still hold an empty entry, hence the second check after the one on the
    // list.
    Presenter::BuildingUnit* source = templates[static_cast<size_t>(index)].Get();
    if (!source) {
        Engine::Log::Warning(ClassName() + ": The chair template at index " + std::to_string(index) +
                             " is missing; the level has no chair.");
        return nullptr;
    }
    // The level works on a copy, so the configured template stays available for later draws.
    Presenter::BuildingUnit* unit = source->Clone();
    _providedUnit = unit;
    return unit;
}

} // namespace Velmora::Systems
