/*
 * Registers the closing screen as a component and tags it with GUI::Final on creation, the value
 * RootGUI::SwitchTo matches against.
 */
#include "Velmora/Presenter/GUI/FinalGUIPresenter.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<FinalGUIPresenter, AGUIPresenter> registration;
}

void FinalGUIPresenter::OnCreate() {
    SetGUI(RootGUI::GUI::Final);
}

} // namespace Velmora::Presenter::GUI
