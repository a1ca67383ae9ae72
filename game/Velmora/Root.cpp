/*
 * Wires a level together and walks it through its stages. OnCreate looks up the chair and the
 * scene's presenters, OnEnable links their events, and OnStart hands the chair to the can, camera
 * and shop list and opens the first stage. From there each StageCompleted of the root GUI moves
 * one step on: order, shopping, painting, final. A purchase that leaves too little money also
 * leads to painting. _stageTransition holds the link to the next step, and each later setter drops
 * it before making its own.
 */
#include "Velmora/Root.h"

#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/CameraPresenter.h"
#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/PaintingGUIPresenter.h"
#include "Velmora/Presenter/GUI/PaintingPercentageBar.h"
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Presenter/Spraycan.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "Velmora/Systems/CameraStateMachine.h"
#include "Velmora/Systems/Economy.h"
#include "Velmora/Systems/FinalGameStage.h"
#include "Velmora/Systems/GameStagesSystem.h"
#include "Velmora/Systems/OrderReceivingGameStage.h"
#include "Velmora/Systems/PaintingGameStage.h"
#include "Velmora/Systems/ShoppingGameStage.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

namespace Velmora {

namespace {
Engine::TypeRegistration<Root, Engine::Component> registration;

template <class T>
T* FindInScene() {
    // Searches the active scene only and gives null without a runtime, so callers must test the
    // result.
    Engine::Runtime* runtime = Engine::Runtime::Current();
    return runtime ? runtime->ActiveScene().FindFirst<T>() : nullptr;
}
} // namespace

void Root::Describe(Engine::TypeBuilder<Root>& type) {
    // Starts after the order-0 components, so the first stage opens on presenters whose own
    // OnStart has already run.
    type.ExecutionOrder(1);
}

// Defined here, where GameStagesSystem is a complete type, as deleting it through its owning
// pointer requires.
Root::~Root() = default;

void Root::OnCreate() {
    _unit = Systems::BuildingUnitProvider::GetBuildingUnit();
    _rootGUI = FindInScene<Presenter::GUI::RootGUI>();
    _cameraPresenter = FindInScene<Presenter::CameraPresenter>();
    _spraycan = FindInScene<Presenter::Spraycan>();
    _customersProvider = FindInScene<Presenter::CustomersProvider>();
    // The level cannot be built without these; say which is missing instead of failing later.
    if (!_unit)
        Engine::Log::Warning(
            "Velmora.Root: no chair could be drawn; check buildingUnits in the chair configuration.");
    // One warning names everything absent: with only the can missing it reads "the scene lacks a
    // Spraycan." The level goes on, and later uses test each reference.
    if (!_rootGUI || !_cameraPresenter || !_spraycan || !_customersProvider) {
        Engine::Log::Warning(std::string("Velmora.Root: the scene lacks") + (_rootGUI ? "" : " a RootGUI") +
                             (_cameraPresenter ? "" : " a CameraPresenter") +
                             (_spraycan ? "" : " a Spraycan") +
                             (_customersProvider ? "" : " a CustomersProvider") + ".");
    }
}

void Root::OnEnable() {
    Presenter::GUI::RootGUI* gui = _rootGUI.Get();
    Presenter::BuildingUnit* unit = _unit.Get();
    Presenter::Spraycan* can = _spraycan.Get();
    if (gui) _detailSelected = gui->DetailSelected.Subscribe(this, &Root::OnDetailSelected);
    Presenter::GUI::PaintingGUIPresenter* painting = gui ? gui->PaintingPresenter.Get() : nullptr;
    if (painting && unit) {
        _nextPart = painting->NextPartButtonPressed.Subscribe(
            [this] {
                // The chair is read through the member at each call, not captured, so the handler
                // does nothing once the reference is empty.
                if (_unit) _unit->PrepareNextPartForWork();
            },
            this);
    }
    if (painting && can) {
        _sprayColor = painting->SprayColorSelected.Subscribe(
            [this](Engine::Color color) {
                if (_spraycan) _spraycan->SetColor(color);
            },
            this);
    }
    if (unit) {
        _ratioToBar = unit->DetailPartPaintedRatioUpdated.Subscribe(
            [this](float ratio) {
                Presenter::GUI::PaintingGUIPresenter* screen =
                    _rootGUI ? _rootGUI->PaintingPresenter.Get() : nullptr;
                if (screen && screen->PaintingBar()) screen->PaintingBar()->Fill(ratio);
            },
            this);
        _ratioToButton = unit->DetailPartPaintedRatioUpdated.Subscribe(
            [this](float ratio) {
                auto* config = Model::ConfigDataSO<Model::BuildingUnitConfigData>::Instance();
                // Without a configuration the button is never offered. With a limit of 0.9, a
                // ratio of 0.85 returns here, while 0.9 and each later report above it ask for the
                // button again.
                if (!config || ratio < config->Data().paintedRatioToSwitchToNextPart) return;
                if (_rootGUI && _rootGUI->PaintingPresenter)
                    _rootGUI->PaintingPresenter->ShowNextDetailButton();
            },
            this);
    }
    if (can) {
        // Camera and can each get their own handler for the same local X, so the view and the
        // can's rig turn together, and either still works when the other is missing.
        _cameraTurn = can->PositionXThresholdReached.Subscribe(
            [this](float positionX) {
                Systems::CameraStateMachine* cameras =
                    _cameraPresenter ? _cameraPresenter->StateMachine() : nullptr;
                if (cameras) cameras->RotateAroundTarget(positionX);
            },
            this);
        _spraycanTurn = can->PositionXThresholdReached.Subscribe(
            [this](float positionX) {
                if (_spraycan) _spraycan->RotateAroundTarget(positionX);
            },
            this);
    }
    if (gui && gui->ShoppingPresenter)
        _buy = gui->ShoppingPresenter->BuyButtonPressed.Subscribe(this, &Root::OnBuy);
}

void Root::OnDisable() {
    Presenter::GUI::RootGUI* gui = _rootGUI.Get();
    Presenter::GUI::PaintingGUIPresenter* painting = gui ? gui->PaintingPresenter.Get() : nullptr;
    // Each token goes back to the event it came from. If they stayed, enabling the root again
    // would double every link, and a purchase at 30 would take 60. _stageTransition is left alone,
    // because OnEnable does not renew it and the level could not leave its stage without it.
    if (gui) gui->DetailSelected.Unsubscribe(_detailSelected);
    if (painting) {
        painting->NextPartButtonPressed.Unsubscribe(_nextPart);
        painting->SprayColorSelected.Unsubscribe(_sprayColor);
    }
    if (Presenter::BuildingUnit* unit = _unit.Get()) {
        unit->DetailPartPaintedRatioUpdated.Unsubscribe(_ratioToBar);
        unit->DetailPartPaintedRatioUpdated.Unsubscribe(_ratioToButton);
    }
    if (Presenter::Spraycan* can = _spraycan.Get()) {
        can->PositionXThresholdReached.Unsubscribe(_cameraTurn);
        can->PositionXThresholdReached.Unsubscribe(_spraycanTurn);
    }
    if (gui && gui->ShoppingPresenter) gui->ShoppingPresenter->BuyButtonPressed.Unsubscribe(_buy);
}

void Root::SetSpraycanShown(bool shown) {
    if (_spraycan) _spraycan->GetSceneObject().SetActive(shown);
}

void Root::OnStart() {
    // The can stays hidden until the painting stage, so touches during the order and the shopping
    // do not spray.
    SetSpraycanShown(false);
    Presenter::BuildingUnit* unit = _unit.Get();
    if (_spraycan && unit) _spraycan->Init(unit->GetTransform());
    if (_cameraPresenter && unit) _cameraPresenter->Init(&unit->GetTransform());
    if (_rootGUI && unit) _rootGUI->FillDetailsList(unit->AllDetails());
    // Must exist before the first stage setter runs, since the setters use it without a test. The
    // screens or the camera states passed in may be null.
    _gameStagesSystem = std::make_unique<Systems::GameStagesSystem>(
        _rootGUI.Get(), _cameraPresenter ? _cameraPresenter->StateMachine() : nullptr);
    SetOrderReceivingGameStage();
}

void Root::SetOrderReceivingGameStage() {
    if (Presenter::CustomersProvider* provider = _customersProvider.Get()) {
        Presenter::CustomerPresenter* customer = provider->SpawnCustomer();
        Presenter::BuildingUnit* unit = Systems::BuildingUnitProvider::ProvidedUnit().Get();
        if (customer && unit) customer->SetHoldingItem(&unit->GetTransform());
    }
    // The stage is set before the handler below is added, so a StageCompleted raised while it is
    // being set cannot skip ahead.
    _gameStagesSystem->SetStage(std::make_unique<Systems::OrderReceivingGameStage>(*_gameStagesSystem));
    if (_rootGUI)
        _stageTransition = _rootGUI->StageCompleted.Subscribe([this] { SetShoppingGameStage(); }, this);
}

void Root::SetShoppingGameStage() {
    // The old link must go first. If it stayed, the StageCompleted that ends shopping would also
    // start shopping again.
    if (_rootGUI) _rootGUI->StageCompleted.Unsubscribe(_stageTransition);
    _gameStagesSystem->SetStage(std::make_unique<Systems::ShoppingGameStage>(*_gameStagesSystem));
    if (_rootGUI)
        _stageTransition = _rootGUI->StageCompleted.Subscribe([this] { SetPaintingGameStage(); }, this);
}

void Root::SetPaintingGameStage() {
    // This also covers the way in from OnBuy, where shopping ends without a StageCompleted: the
    // link removed is the one made for shopping, so painting cannot be started a second time by
    // it.
    if (_rootGUI) _rootGUI->StageCompleted.Unsubscribe(_stageTransition);
    _gameStagesSystem->SetStage(std::make_unique<Systems::PaintingGameStage>(*_gameStagesSystem));
    SetSpraycanShown(true);
    if (Presenter::BuildingUnit* unit = _unit.Get()) {
        // Grouping waits until now because the shop can change the chair's details up to this
        // point; the first pass is then prepared from the finished choice.
        unit->GroupActiveDetails();
        unit->PrepareNextDetailForWork();
    }
    if (_rootGUI)
        _stageTransition = _rootGUI->StageCompleted.Subscribe([this] { SetFinalGameStage(); }, this);
}

void Root::SetFinalGameStage() {
    if (_rootGUI) _rootGUI->StageCompleted.Unsubscribe(_stageTransition);
    _gameStagesSystem->SetStage(std::make_unique<Systems::FinalGameStage>(*_gameStagesSystem));
    // No new link is made after this stage, so a further StageCompleted changes nothing here.
    SetSpraycanShown(false);
}

void Root::OnDetailSelected(Presenter::Detail* selectedDetail) {
    if (_unit && selectedDetail) _unit->SetGroupDetail(selectedDetail);
}

void Root::OnBuy(int price) {
    Presenter::GUI::CustomizationGUIPresenter* shop = _rootGUI ? _rootGUI->ShoppingPresenter.Get() : nullptr;
    Systems::Economy& wallet = Systems::Economy::Instance();
    // A price equal to the balance can still be paid. A refused purchase leaves the balance and
    // the stage as they are.
    if (wallet.Balance() < price) {
        if (shop) shop->NotEnoughMoneyNotification();
        return;
    }
    wallet.ApplyChangeToBalance(-price);
    // Shopping ends by itself when not even the cheapest item can be paid for: from 100, a
    // purchase at 70 leaves 30, and with a cheapest price of 40 painting begins. With exactly 40
    // left the shop stays open.
    if (shop && wallet.Balance() < shop->MinItemPrice()) SetPaintingGameStage();
}

} // namespace Velmora
