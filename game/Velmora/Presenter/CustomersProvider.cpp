/*
 * Draws one customer template at random, clones it, stands the clone at the scene's standing point
 * and publishes it through a static slot shared by all providers. The slot is filled as the last
 * step, once the clone is in place. A start-up hook registered during static initialisation
 * empties it before the first scene loads.
 */
#include "Velmora/Presenter/CustomersProvider.h"

#include "Velmora/Model/MiscConfigDataSO.h"
#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/LocationHelperObjectsHolder.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

#include <string>

namespace Velmora::Presenter {

Engine::Ref<CustomerPresenter> CustomersProvider::_providedCustomer;

namespace {
Engine::TypeRegistration<CustomersProvider, Engine::Component> registration;

struct StartupHook {
    StartupHook() {
        Engine::Runtime::AddStartupHook(Engine::StartupPhase::BeforeFirstSceneLoad,
                                        &CustomersProvider::ResetProvidedCustomer);
    }
} startupHook;

const std::string& ClassName() {
    static const std::string name = Engine::DottedTypeName(typeid(CustomersProvider));
    return name;
}
} // namespace

void CustomersProvider::ResetProvidedCustomer() {
    _providedCustomer = nullptr;
}

CustomerPresenter* CustomersProvider::SpawnCustomer() {
    // Without this, a spawn that returns early would leave the previous customer in the slot.
    _providedCustomer = nullptr;
    const auto* config = Model::ConfigDataSO<Model::MiscConfigData>::Instance();
    if (!config || config->Data().customers.empty()) {
        Engine::Log::Warning(ClassName() +
                             ": There is no customer template to draw from; the level has no customer.");
        return nullptr;
    }
    const auto& templates = config->Data().customers;
    // The check above guarantees at least one template. With three templates the call is Range(0,
    // 3) and its result is used directly as an index, so it must stay within 0 to 2.
    int index = Engine::Random::Range(0, static_cast<int>(templates.size()));
    CustomerPresenter* source = templates[static_cast<size_t>(index)].Get();
    if (!source) {
        Engine::Log::Warning(ClassName() + ": The customer template at index " + std::to_string(index) +
                             " is missing; the level has no customer.");
        return nullptr;
    }
    CustomerPresenter* customer = source->Clone();
    if (!customer) {
        Engine::Log::Warning(ClassName() + ": The customer template at index " + std::to_string(index) +
                             " could not be copied; the level has no customer.");
        return nullptr;
    }

    LocationHelperObjectsHolder* holder = LocationHelperObjectsHolder::Instance.Get();
    Engine::Transform* point = holder ? holder->customerStandingPoint.Get() : nullptr;
    if (point) {
        // The two sources differ when the point has a turned parent: with a local yaw of 30 under
        // a parent yaw of 90 the point faces 120 in the world, yet the customer is given 30.
        Engine::Transform& transform = customer->GetTransform();
        transform.SetPosition(point->Position());
        // Deliberately the point's local angles, as authored, not its world ones.
        transform.SetLocalEulerAngles(point->LocalEulerAngles());
    } else {
        Engine::Log::Warning(
            ClassName() +
            ": There is no customer standing point; the customer stays where its template stands.");
    }
    _providedCustomer = customer;
    return customer;
}

} // namespace Velmora::Presenter
