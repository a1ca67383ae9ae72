#pragma once
// The places of a level scene: where the chair is worked on and finally set, where the customer
// stands, and the table that makes room during shopping and painting.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace Velmora::Presenter {

class LocationHelperObjectsHolder : public Engine::Component {
public:
    /// The holder of the current level scene: the first created while no live one is there, so
    /// the holder of each newly loaded scene takes over from the destroyed one.
    static Engine::Ref<LocationHelperObjectsHolder> Instance;

    /// Authored.
    Engine::Ref<Engine::Transform> buildingUnitWorkingPoint;
    Engine::Ref<Engine::Transform> customerStandingPoint;
    Engine::Ref<Engine::Transform> buildingUnitFinalPoint;
    Engine::Ref<Engine::SceneObject> table;

    static void Describe(Engine::TypeBuilder<LocationHelperObjectsHolder>& type);

protected:
    void OnCreate() override;
};

} // namespace Velmora::Presenter
