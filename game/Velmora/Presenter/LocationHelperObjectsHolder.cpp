/*
 * Keeps one scene's holder reachable through a static reference and registers its places as
 * authored fields.
 */
#include "Velmora/Presenter/LocationHelperObjectsHolder.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter {

Engine::Ref<LocationHelperObjectsHolder> LocationHelperObjectsHolder::Instance;

namespace {
Engine::TypeRegistration<LocationHelperObjectsHolder, Engine::Component> registration;
}

void LocationHelperObjectsHolder::Describe(Engine::TypeBuilder<LocationHelperObjectsHolder>& type) {
    type.Field("buildingUnitWorkingPoint", &LocationHelperObjectsHolder::buildingUnitWorkingPoint)
        .Field("customerStandingPoint", &LocationHelperObjectsHolder::customerStandingPoint)
        .Field("buildingUnitFinalPoint", &LocationHelperObjectsHolder::buildingUnitFinalPoint)
        .Field("table", &LocationHelperObjectsHolder::table);
}

void LocationHelperObjectsHolder::OnCreate() {
    // A second holder created while the first lives changes nothing. Nothing here clears Instance:
    // the reference tests false once its holder is destroyed, which lets the next one in.
    if (!Instance) Instance = this;
}

} // namespace Velmora::Presenter
