/*
 * Switches a level's stage screens and stands between them and the rest of the game. OnCreate
 * gathers the four typed references into one array, and SwitchTo walks that array to show the
 * screen of the requested stage. While enabled, it listens to the screens and re-raises their
 * events as its own, so outside code needs to know RootGUI alone. Unset screens are skipped
 * throughout.
 */
#include "Velmora/Presenter/GUI/RootGUI.h"

#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/FinalGUIPresenter.h"
#include "Velmora/Presenter/GUI/OrderReceivingGUIPresenter.h"
#include "Velmora/Presenter/GUI/PaintingGUIPresenter.h"

#include "engine/core/TypeInfo.h"
#include "engine/data/EnumInfo.h"
#include "engine/services/Log.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<RootGUI, Engine::Component> registration;
// Pairs the stage values with their names; a value added to the enum needs its entry here as well.
Engine::EnumRegistration<RootGUI::GUI> guiNames({{"None", RootGUI::GUI::None},
                                                 {"OrderReceiving", RootGUI::GUI::OrderReceiving},
                                                 {"Shopping", RootGUI::GUI::Shopping},
                                                 {"Painting", RootGUI::GUI::Painting},
                                                 {"Final", RootGUI::GUI::Final}});
} // namespace

void RootGUI::Describe(Engine::TypeBuilder<RootGUI>& type) {
    type.Field("OrderReceivingPresenter", &RootGUI::OrderReceivingPresenter)
        .Field("ShoppingPresenter", &RootGUI::ShoppingPresenter)
        .Field("PaintingPresenter", &RootGUI::PaintingPresenter)
        .Field("FinalPresenter", &RootGUI::FinalPresenter);
}

void RootGUI::OnCreate() {
    // One warning covers any missing screen and creation goes on, which is why the code below
    // checks each reference before using it.
    if (!OrderReceivingPresenter || !ShoppingPresenter || !PaintingPresenter || !FinalPresenter) {
        Engine::Log::Warning(TypeName() + ": There is no some of the presenters.");
    }
    // Has to be filled before the first SwitchTo, which would otherwise find empty references and
    // change nothing. SwitchTo asks each screen for its stage, so the position in the array does
    // not decide which one is shown.
    _presenters = {Engine::Ref<AGUIPresenter>(OrderReceivingPresenter),
                   Engine::Ref<AGUIPresenter>(ShoppingPresenter),
                   Engine::Ref<AGUIPresenter>(PaintingPresenter), Engine::Ref<AGUIPresenter>(FinalPresenter)};
    // Every screen is created (and knows its GUI) before the first stage switches screens; a
    // screen authored inactive runs its creation right here.
    for (const auto& presenter : _presenters) {
        if (presenter) presenter->GetSceneObject().SetActive(true);
    }
}

// Three different events lead to OnScreenCompleted, so a StageCompleted listener is not told which
// screen finished and has to know the current stage itself. The final screen has no such event
// here.
void RootGUI::OnEnable() {
    if (ShoppingPresenter) ShoppingPresenter->DetailSelected.Subscribe(this, &RootGUI::OnShopDetailSelected);
    if (OrderReceivingPresenter)
        OrderReceivingPresenter->OrderReceived.Subscribe(this, &RootGUI::OnScreenCompleted);
    if (ShoppingPresenter) ShoppingPresenter->NextStage.Subscribe(this, &RootGUI::OnScreenCompleted);
    if (PaintingPresenter) PaintingPresenter->NextStage.Subscribe(this, &RootGUI::OnScreenCompleted);
}

// Mirrors OnEnable pair by pair; a subscription added there needs its counterpart here.
void RootGUI::OnDisable() {
    if (ShoppingPresenter)
        ShoppingPresenter->DetailSelected.Unsubscribe(this, &RootGUI::OnShopDetailSelected);
    if (OrderReceivingPresenter)
        OrderReceivingPresenter->OrderReceived.Unsubscribe(this, &RootGUI::OnScreenCompleted);
    if (ShoppingPresenter) ShoppingPresenter->NextStage.Unsubscribe(this, &RootGUI::OnScreenCompleted);
    if (PaintingPresenter) PaintingPresenter->NextStage.Unsubscribe(this, &RootGUI::OnScreenCompleted);
}

void RootGUI::OnShopDetailSelected(Detail* detail) {
    DetailSelected.Raise(detail);
}

void RootGUI::OnScreenCompleted() {
    StageCompleted.Raise();
}

void RootGUI::SwitchTo(GUI gui) {
    for (const auto& presenter : _presenters) {
        // The match relies on the stage each screen stored in its OnCreate. For GUI::Painting, the
        // painting screen gets true and the other three get false. The calls run in array order,
        // so going from shopping to painting hides the old screen before showing the new one.
        if (presenter) presenter->GetSceneObject().SetActive(presenter->GUI() == gui);
    }
}

void RootGUI::FillDetailsList(const std::vector<Engine::Ref<Detail>>& details) {
    // Without a shop the details are dropped with a warning, and the other screens keep working.
    if (!ShoppingPresenter) {
        Engine::Log::Warning(TypeName() + ": There is no ShoppingPresenter; the shop lists stay empty.");
        return;
    }
    ShoppingPresenter->FillList(details);
}

} // namespace Velmora::Presenter::GUI
