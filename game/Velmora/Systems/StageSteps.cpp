/*
 * Moves the provided chair to a stage's point, with a warning under the stage's name when either
 * is missing.
 */
#include "Velmora/Systems/StageSteps.h"

#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Systems/BuildingUnitProvider.h"

#include "engine/services/Log.h"

namespace Velmora::Systems::StageSteps {

void MoveChairTo(const Engine::Ref<Engine::Transform>& point, const char* stage) {
    Presenter::BuildingUnit* unit = BuildingUnitProvider::ProvidedUnit().Get();
    if (!unit) {
        Engine::Log::Warning(std::string("Velmora.Systems.") + stage + ": there is no chair to place.");
        return;
    }
    // Detached before the point is checked, so a chair with nowhere to go still leaves its old
    // holder.
    unit->GetSceneObject().SetParent(nullptr, true);
    if (!point) {
        Engine::Log::Warning(std::string("Velmora.Systems.") + stage +
                             ": the location has no point to place the chair at.");
        return;
    }
    unit->FixToPoint(*point);
}

} // namespace Velmora::Systems::StageSteps
