#pragma once
// The final screen, shown while the customer tries the chair.
#include "Velmora/Presenter/GUI/AGUIPresenter.h"

namespace Velmora::Presenter::GUI {

class FinalGUIPresenter : public AGUIPresenter {
protected:
    void OnCreate() override;
};

} // namespace Velmora::Presenter::GUI
