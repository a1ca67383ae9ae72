#pragma once
// The order screen: the customer holds out the chair and the player confirms the order.
#include "Velmora/Presenter/GUI/AGUIPresenter.h"

#include "engine/core/Event.h"

namespace Velmora::Presenter::GUI {

class OrderReceivingGUIPresenter : public AGUIPresenter {
public:
    Engine::Event<> OrderReceived;

    static void Describe(Engine::TypeBuilder<OrderReceivingGUIPresenter>& type);

    /// The confirm button's click handler, bound in the scene.
    void OnNextStageButtonPressed();

protected:
    void OnCreate() override;
};

} // namespace Velmora::Presenter::GUI
