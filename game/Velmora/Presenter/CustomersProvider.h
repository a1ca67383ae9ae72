#pragma once
// Spawns the level's customer from the customer templates of the miscellaneous configuration at
// the scene's standing point, and keeps it for the stages. The slot is cleared once per run,
// before the first scene loads.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Velmora::Presenter {

class CustomerPresenter;

class CustomersProvider : public Engine::Component {
public:
    /// The customer of the current level; null before the first spawn (and once its scene is gone).
    static const Engine::Ref<CustomerPresenter>& ProvidedCustomer() { return _providedCustomer; }

    /// Copies a uniformly drawn customer template into the scene, at the standing point's world
    /// position with the point's local rotation angles, and keeps it in ProvidedCustomer. Without
    /// templates (or with a missing one drawn) it logs an error, keeps nothing and returns null;
    /// without a standing point the customer keeps its template pose, after an error.
    CustomerPresenter* SpawnCustomer();

    /// Empties ProvidedCustomer (the start-up hook).
    static void ResetProvidedCustomer();

private:
    static Engine::Ref<CustomerPresenter> _providedCustomer;
};

} // namespace Velmora::Presenter
