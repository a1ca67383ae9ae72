/*
 * Puts the camera in its painting state and shows the painting screen; finishing hands the level
 * to the final stage.
 */
#include "Velmora/Systems/PaintingGameStage.h"

#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Systems/CameraPaintingState.h"
#include "Velmora/Systems/FinalGameStage.h"
#include "Velmora/Systems/StageSteps.h"

namespace Velmora::Systems {

void PaintingGameStage::Begin() {
    StageSteps::SetCameraState<CameraPaintingState>(*_system);
    // Without a root GUI only the screen switch is skipped.
    if (Presenter::GUI::RootGUI* gui = _system->RootGUI())
        gui->SwitchTo(Presenter::GUI::RootGUI::GUI::Painting);
}

void PaintingGameStage::OnFinished() {
    StartNextStage();
}

void PaintingGameStage::StartNextStage() {
    _system->SetStage(std::make_unique<FinalGameStage>(*_system));
}

} // namespace Velmora::Systems
