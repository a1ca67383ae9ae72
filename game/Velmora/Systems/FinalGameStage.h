/*
 * Declares the stage that follows painting, with its own begin, finish and successor steps.
 */
#pragma once
#include "Velmora/Systems/GameStage.h"

namespace Velmora::Systems {

class FinalGameStage : public GameStage {
public:
    using GameStage::GameStage;
    void Begin() override;

protected:
    void OnFinished() override;
    void StartNextStage() override;
};

} // namespace Velmora::Systems
