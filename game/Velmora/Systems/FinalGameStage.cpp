/*
 * Plays the closing scene of a level: it switches camera and screen, brings back table and
 * customer, finishes and places the chair, then settles win or loss. The result comes from the
 * shopping presenter's groups and goes first to the customer, then to the LevelManager. Absent
 * scene objects are skipped one by one, so the remaining steps still run.
 */
#include "Velmora/Systems/FinalGameStage.h"

#include "Template/LevelManager.h"
#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Presenter/LocationHelperObjectsHolder.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "Velmora/Systems/CameraFinalState.h"
#include "Velmora/Systems/OrderReceivingGameStage.h"
#include "Velmora/Systems/StageSteps.h"

#include "engine/services/Log.h"

namespace Velmora::Systems {

void FinalGameStage::Begin() {
    StageSteps::SetCameraState<CameraFinalState>(*_system);
    Presenter::GUI::RootGUI* gui = _system->RootGUI();
    if (gui) gui->SwitchTo(Presenter::GUI::RootGUI::GUI::Final);
    Presenter::LocationHelperObjectsHolder* location = Presenter::LocationHelperObjectsHolder::Instance.Get();
    if (location && location->table) location->table->SetActive(true);
    Presenter::CustomerPresenter* customer = Presenter::CustomersProvider::ProvidedCustomer().Get();
    if (customer) customer->GetSceneObject().SetActive(true);
    Presenter::BuildingUnit* unit = BuildingUnitProvider::ProvidedUnit().Get();
    if (unit) unit->CompleteDetails();
    // Without a location holder an empty reference is passed on, together with the stage's name.
    StageSteps::MoveChairTo(location ? location->buildingUnitFinalPoint : Engine::Ref<Engine::Transform>(),
                            "FinalGameStage");
    // Comes after the chair's move, so the customer is fixed to the seat of a chair already
    // placed.
    if (customer && unit && unit->SeatPoint()) customer->FixToPint(&unit->SeatPoint()->GetTransform());

    // A missing screen or shopping presenter makes this false, which counts as a loss.
    bool won = gui && gui->ShoppingPresenter && gui->ShoppingPresenter->AllGroupsExceptPillowsDisabled();
    if (customer) {
        if (won)
            customer->OnWin();
        else
            customer->OnLose();
    }
    LevelManager* manager = LevelManager::Instance.Get();
    // The customer has already reacted by now; without a manager only the declaration of the
    // result is left out.
    if (!manager) {
        Engine::Log::Warning(
            "Velmora.Systems.FinalGameStage: there is no LevelManager to declare the result.");
        return;
    }
    if (won)
        manager->LevelWin();
    else
        manager->LevelLost();
}

void FinalGameStage::OnFinished() {
    StartNextStage();
}

// Begins the cycle again with a new order-receiving stage on the same system.
void FinalGameStage::StartNextStage() {
    _system->SetStage(std::make_unique<OrderReceivingGameStage>(*_system));
}

} // namespace Velmora::Systems
