#pragma once
// Draws the level's chair from the chair templates of the chair configuration and keeps it for
// the stages and the camera. The slot is cleared once per run, before the first scene loads.
#include "engine/core/Ref.h"

namespace Velmora::Presenter {
class BuildingUnit;
}

namespace Velmora::Systems {

class BuildingUnitProvider {
public:
    BuildingUnitProvider() = delete;

    /// The chair of the current level; null before the first draw (and once its scene is gone).
    static const Engine::Ref<Presenter::BuildingUnit>& ProvidedUnit() { return _providedUnit; }

    /// Copies a uniformly drawn chair template into the scene and keeps the copy in ProvidedUnit.
    /// Without templates (or with a missing one drawn) it logs an error, keeps nothing and returns
    /// null.
    static Presenter::BuildingUnit* GetBuildingUnit();

    /// Empties ProvidedUnit (the start-up hook).
    static void ResetProvidedUnit();

private:
    static Engine::Ref<Presenter::BuildingUnit> _providedUnit;
};

} // namespace Velmora::Systems
