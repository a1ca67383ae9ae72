/*
 * Turns the confirm button's click into the OrderReceived event. The screen does not hide itself
 * or pick the next stage: RootGUI subscribes to the event and passes it on as StageCompleted.
 */
#include "Velmora/Presenter/GUI/OrderReceivingGUIPresenter.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<OrderReceivingGUIPresenter, AGUIPresenter> registration;
}

void OrderReceivingGUIPresenter::Describe(Engine::TypeBuilder<OrderReceivingGUIPresenter>& type) {
    type.Method("OnNextStageButtonPressed", &OrderReceivingGUIPresenter::OnNextStageButtonPressed);
}

void OrderReceivingGUIPresenter::OnCreate() {
    SetGUI(RootGUI::GUI::OrderReceiving);
}

void OrderReceivingGUIPresenter::OnNextStageButtonPressed() {
    OrderReceived.Raise();
}

} // namespace Velmora::Presenter::GUI
