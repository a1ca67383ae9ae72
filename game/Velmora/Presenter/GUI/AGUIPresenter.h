#pragma once
// The base of every stage screen: the stage it stands for, set once in the screen's creation step.
#include "Velmora/Presenter/GUI/RootGUI.h"

#include "engine/core/Component.h"

namespace Velmora::Presenter::GUI {

class AGUIPresenter : public Engine::Component {
public:
    /// GUI::None until the screen's creation step has run.
    RootGUI::GUI GUI() const { return _gui; }

protected:
    AGUIPresenter() = default;
    void SetGUI(RootGUI::GUI gui) { _gui = gui; }

private:
    RootGUI::GUI _gui = RootGUI::GUI::None;
};

} // namespace Velmora::Presenter::GUI
