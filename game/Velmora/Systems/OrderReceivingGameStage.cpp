/*
 * Opens the order: switches camera and screen, takes a budget from BudgetProvider, hands it to the
 * customer and sets the economy's balance. Finishing the stage puts the shopping stage on the same
 * system.
 */
#include "Velmora/Systems/OrderReceivingGameStage.h"

#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Systems/BudgetProvider.h"
#include "Velmora/Systems/CameraOrderReceivingState.h"
#include "Velmora/Systems/Economy.h"
#include "Velmora/Systems/ShoppingGameStage.h"
#include "Velmora/Systems/StageSteps.h"

namespace Velmora::Systems {

void OrderReceivingGameStage::Begin() {
    StageSteps::SetCameraState<CameraOrderReceivingState>(*_system);
    Presenter::GUI::RootGUI* gui = _system->RootGUI();
    if (gui) gui->SwitchTo(Presenter::GUI::RootGUI::GUI::OrderReceiving);
    // Fetched even when there is no customer to show it.
    int budget = BudgetProvider::GetBudget();
    if (Presenter::CustomerPresenter* customer = Presenter::CustomersProvider::ProvidedCustomer().Get()) {
        customer->SetBudgetAmount(budget);
    }
    // The balance is set before the shop presenter updates, so a total that reads Economy there
    // finds the new amount.
    Economy::Instance().SetBalance(BudgetProvider::ProvidedBudget());
    if (gui && gui->ShoppingPresenter) gui->ShoppingPresenter->UpdateTotalBudget();
}

void OrderReceivingGameStage::OnFinished() {
    StartNextStage();
}

void OrderReceivingGameStage::StartNextStage() {
    _system->SetStage(std::make_unique<ShoppingGameStage>(*_system));
}

} // namespace Velmora::Systems
