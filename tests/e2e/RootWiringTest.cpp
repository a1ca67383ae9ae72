// The composition root of a shipped chair level: its eight handlers come and go with its enabled
// flag, and its first frames leave the level in the order stage with the spray can hidden.
#include "Template/CanvasControl.h"
#include "Template/LevelManager.h"
#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/PaintingGUIPresenter.h"
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Presenter/Spraycan.h"
#include "Velmora/Root.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "Velmora/Systems/GameStagesSystem.h"
#include "Velmora/Systems/OrderReceivingGameStage.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/SceneCatalog.h"
#include "engine/services/Random.h"

#include <cmath>

using namespace Engine;
using namespace Velmora;

namespace {

// Loads the level through the real runtime, then looks at the root from outside: by the stage it
// has entered, by the number of live handlers on the events it listens to, and by raising one of
// those events directly. SetUp must run its two frames before it looks anything up, since the
// objects and their wiring exist only after them. The tests share the pointers it finds and check
// them before use.
class ChairLevelRoot : public GameTests::ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        // A fatal failure in the base SetUp returns only from that call, so it is checked here
        // before the runtime is used.
        if (HasFatalFailure()) return;
        Random::Seed(3);
        runtime->LoadScene("ChairLevel1");
        Frame(); // the scene loads at the end of this frame
        Frame(); // its starts run
        root = GetScene().FindFirst<Root>();
        gui = GetScene().FindFirst<Presenter::GUI::RootGUI>();
        // The can is already inactive after these frames, as the first test checks, so the search
        // is made with true. front() needs at least one match.
        can = GetScene().FindAll<Presenter::Spraycan>(true).front();
        unit = Systems::BuildingUnitProvider::ProvidedUnit().Get();
    }
    // The order of the events here is the order of removed[] in the handler test; change both
    // together.
    std::vector<size_t> Counts() {
        return {gui->DetailSelected.LiveCount(),
                gui->PaintingPresenter->NextPartButtonPressed.LiveCount(),
                gui->PaintingPresenter->SprayColorSelected.LiveCount(),
                unit->DetailPartPaintedRatioUpdated.LiveCount(),
                can->PositionXThresholdReached.LiveCount(),
                gui->ShoppingPresenter->BuyButtonPressed.LiveCount()};
    }
    // Not owned: the scene's objects belong to the runtime, and these stay null if SetUp returns
    // early.
    Root* root = nullptr;
    Presenter::GUI::RootGUI* gui = nullptr;
    Presenter::Spraycan* can = nullptr;
    Presenter::BuildingUnit* unit = nullptr;
};

} // namespace

TEST_F(ChairLevelRoot, FirstFramesEnterTheOrderStageWithTheCanHidden) {
    ASSERT_TRUE(root && gui && can && unit);
    ASSERT_TRUE(root->StagesSystem());
    // The cast gives null for any other stage, and also when there is no current stage.
    EXPECT_TRUE(dynamic_cast<Systems::OrderReceivingGameStage*>(root->StagesSystem()->CurrentStage()));
    EXPECT_FALSE(can->GetSceneObject().ActiveSelf());
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(ChairLevelRoot, DisablingAndEnablingLeavesExactlyOneOfEachHandler) {
    ASSERT_TRUE(root && gui && can && unit);
    // Taken while the root is enabled, as the figure to come back to.
    std::vector<size_t> wired = Counts();
    root->SetEnabled(false);
    std::vector<size_t> unwired = Counts();
    // One handler each, two on the chair's ratio event and two on the can's side push.
    const size_t removed[] = {1, 1, 1, 2, 2, 1};
    // Differences are compared because other listeners may sit on the same events. The counts are
    // unsigned, so one that grew would wrap to a huge number and fail as well.
    for (size_t i = 0; i < wired.size(); ++i)
        EXPECT_EQ(wired[i] - unwired[i], removed[i]) << "event " << i;
    // A handler left behind by disabling, or added twice by enabling, would leave the final counts
    // above the first ones.
    root->SetEnabled(true);
    root->SetEnabled(false);
    root->SetEnabled(true);
    EXPECT_EQ(Counts(), wired);
}

TEST_F(ChairLevelRoot, TheNextPartButtonShowsFromTheConfiguredRatioOn) {
    ASSERT_TRUE(root && gui && unit);
    Engine::SceneObject* button = GetScene().Find("GUI/Screens/PaintingScreen/NextPartButton");
    ASSERT_TRUE(button);
    auto* config = Model::ConfigDataSO<Model::BuildingUnitConfigData>::Instance();
    ASSERT_TRUE(config);
    // Read from the configuration, so retuning the ratio does not break the test.
    float threshold = config->Data().paintedRatioToSwitchToNextPart;
    // Hidden first, so that only the raised events can account for its state.
    button->SetActive(false);
    // The closest float below the threshold, for 0.5 about 0.49999997, must not show the button,
    // while the threshold itself must: the comparison includes equality. No frame runs in between,
    // so the handler has to act within Raise.
    unit->DetailPartPaintedRatioUpdated.Raise(std::nextafter(threshold, 0.0f));
    EXPECT_FALSE(button->ActiveSelf());
    unit->DetailPartPaintedRatioUpdated.Raise(threshold);
    EXPECT_TRUE(button->ActiveSelf());
}
