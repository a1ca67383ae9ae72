/*
 * Prepares the scene for shopping: camera and screen are switched, the chair goes to the
 * location's working point, and the customer and the table are hidden. Each missing piece is
 * passed over on its own, so the rest of the setup still runs. Finishing sets the painting stage.
 */
#include "Velmora/Systems/ShoppingGameStage.h"

#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Presenter/LocationHelperObjectsHolder.h"
#include "Velmora/Systems/CameraShoppingState.h"
#include "Velmora/Systems/PaintingGameStage.h"
#include "Velmora/Systems/StageSteps.h"

namespace Velmora::Systems {

void ShoppingGameStage::Begin() {
    StageSteps::SetCameraState<CameraShoppingState>(*_system);
    if (Presenter::GUI::RootGUI* gui = _system->RootGUI())
        gui->SwitchTo(Presenter::GUI::RootGUI::GUI::Shopping);
    Presenter::LocationHelperObjectsHolder* location = Presenter::LocationHelperObjectsHolder::Instance.Get();
    // Without a location an empty ref is passed: the chair is then detached, a warning is logged
    // and it is not fixed anywhere.
    StageSteps::MoveChairTo(location ? location->buildingUnitWorkingPoint : Engine::Ref<Engine::Transform>(),
                            "ShoppingGameStage");
    if (Presenter::CustomerPresenter* customer = Presenter::CustomersProvider::ProvidedCustomer().Get()) {
        customer->GetSceneObject().SetActive(false);
    }
    if (location && location->table) location->table->SetActive(false);
}

void ShoppingGameStage::OnFinished() {
    StartNextStage();
}

void ShoppingGameStage::StartNextStage() {
    _system->SetStage(std::make_unique<PaintingGameStage>(*_system));
}

} // namespace Velmora::Systems
