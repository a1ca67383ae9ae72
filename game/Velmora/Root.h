#pragma once
// The composition root of a level scene: draws the level's chair, finds the screens, the camera
// presenter, the spray can and the customer provider, wires their events together and walks the
// level through its four stages as the screens report completion. Runs after every default-order
// component (execution order 1).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <memory>

namespace Velmora::Presenter {
class BuildingUnit;
class CameraPresenter;
class CustomersProvider;
class Detail;
class Spraycan;
namespace GUI {
class RootGUI;
}
} // namespace Velmora::Presenter

namespace Velmora {

namespace Systems {
class GameStagesSystem;
}

class Root : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<Root>& type);
    ~Root() override;

    Systems::GameStagesSystem* StagesSystem() const { return _gameStagesSystem.get(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void SetOrderReceivingGameStage();
    void SetShoppingGameStage();
    void SetPaintingGameStage();
    void SetFinalGameStage();
    void OnDetailSelected(Presenter::Detail* selectedDetail);
    void OnBuy(int price);
    void SetSpraycanShown(bool shown);

    Engine::Ref<Presenter::BuildingUnit> _unit;
    Engine::Ref<Presenter::GUI::RootGUI> _rootGUI;
    Engine::Ref<Presenter::CameraPresenter> _cameraPresenter;
    std::unique_ptr<Systems::GameStagesSystem> _gameStagesSystem;
    Engine::Ref<Presenter::Spraycan> _spraycan;
    Engine::Ref<Presenter::CustomersProvider> _customersProvider;

    // The eight handlers added on enabling, removed on disabling.
    Engine::Subscription _detailSelected, _nextPart, _sprayColor, _ratioToBar, _ratioToButton, _cameraTurn,
        _spraycanTurn, _buy;
    // The transition waiting on RootGUI.StageCompleted; at most one at a time.
    Engine::Subscription _stageTransition;
};

} // namespace Velmora
