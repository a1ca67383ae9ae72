/*
 * Runs the shopping screen, where a tab chooses a group, a list item chooses a detail and the buy
 * button purchases it. The pick and the active tab are the shared state: the click handlers set
 * and clear them, and a purchase needs both. The lists are gathered on creation because enabling
 * subscribes to them, and the start-up tab is clicked after that, so its click reaches the
 * handler. Money is not taken here; BuyButtonPressed hands the price to its listeners.
 */
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"

#include "Velmora/Component/TotalBudgetText.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/DetailGroupsList.h"
#include "Velmora/Presenter/GUI/DetailListItem.h"
#include "Velmora/Presenter/GUI/DetailsGroupItem.h"
#include "Velmora/Presenter/GUI/DetailsList.h"
#include "Velmora/Systems/Economy.h"
#include "Velmora/Systems/GameSounds.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <limits>

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<CustomizationGUIPresenter, AGUIPresenter> registration;
}

void CustomizationGUIPresenter::Describe(Engine::TypeBuilder<CustomizationGUIPresenter>& type) {
    type.ExecutionOrder(1)
        .Field("totalBudget", &CustomizationGUIPresenter::totalBudget)
        .Field("buyButton", &CustomizationGUIPresenter::buyButton)
        .Field("groupList", &CustomizationGUIPresenter::groupList)
        .Field("vfxMoney", &CustomizationGUIPresenter::vfxMoney)
        .Field("initActiveGroupItem", &CustomizationGUIPresenter::initActiveGroupItem)
        .Method("OnNextStageButtonPressed", &CustomizationGUIPresenter::OnNextStageButtonPressed)
        .Method("UpdateTotalBudget", &CustomizationGUIPresenter::UpdateTotalBudget)
        .Method("NotEnoughMoneyNotification", &CustomizationGUIPresenter::NotEnoughMoneyNotification);
}

void CustomizationGUIPresenter::OnCreate() {
    SetGUI(RootGUI::GUI::Shopping);

    Engine::SceneObject& self = GetSceneObject();
    for (size_t i = 0; i < self.ChildCount(); ++i) {
        if (auto* list = self.Child(i)->GetComponent<DetailsList>()) _detailsLists.emplace_back(list);
    }
    if (_detailsLists.empty()) Engine::Log::Warning(TypeName() + ": There is no DetailsList.");

    // Missing references are gathered into a single warning, for example "totalBudget, groupList".
    // vfxMoney is not asked for, since a purchase works without it.
    std::string unset;
    auto require = [&unset](bool set, const char* field) {
        if (!set) unset += std::string(unset.empty() ? "" : ", ") + field;
    };
    require(static_cast<bool>(totalBudget), "totalBudget");
    require(static_cast<bool>(buyButton), "buyButton");
    require(static_cast<bool>(groupList), "groupList");
    require(static_cast<bool>(initActiveGroupItem), "initActiveGroupItem");
    if (!unset.empty()) {
        Engine::Log::Warning(TypeName() + ": '" + Name() + "' has no " + unset +
                             " set; set them in the scene. What needs them does nothing.");
    }

    Engine::SceneObject* label = buyButton ? buyButton->GetSceneObject().Child(0) : nullptr;
    _buyButtonText = label ? label->GetComponent<Engine::Text>() : nullptr;
    _buyButtonImage = buyButton ? buyButton->GetComponent<Engine::Image>() : nullptr;
    // Saved before anything tints the button, as RefreshBuyButton returns to this colour whenever
    // a detail is picked.
    if (Engine::Image* image = _buyButtonImage.Get()) _buyButtonColor = image->color;
}

DetailListItem* CustomizationGUIPresenter::SelectedDetailItem() const {
    return _selectedDetailItem.Get();
}

DetailsGroupItem* CustomizationGUIPresenter::ActiveGroupItem() const {
    return _activeGroupItem.Get();
}

void CustomizationGUIPresenter::OnStart() {
    // The start-up tab: as if the player had tapped it, so its list is the only one shown.
    if (initActiveGroupItem) initActiveGroupItem->Click();
    RefreshBuyButton();
}

// Derives the button's look from the pick alone, so it has to run after each change of
// _selectedDetailItem.
void CustomizationGUIPresenter::RefreshBuyButton() {
    // Nothing picked, nothing to buy: the button looks off and takes no tap.
    const bool picked = static_cast<bool>(_selectedDetailItem);
    if (Engine::Button* button = buyButton.Get()) button->interactable = picked;
    if (Engine::Image* image = _buyButtonImage.Get()) {
        const Engine::Color grey(0.62f, 0.62f, 0.65f, _buyButtonColor.a);
        image->color = picked ? _buyButtonColor : grey;
    }
}

void CustomizationGUIPresenter::OnEnable() {
    for (const auto& list : _detailsLists) {
        if (list) list->Clicked.Subscribe(this, &CustomizationGUIPresenter::OnDetailSelected);
    }
    if (buyButton) _buyListener = buyButton->onClick.AddListener([this] { OnBuyButtonClicked(); }, this);
    if (groupList) {
        for (const auto& tab : groupList->Groups()) {
            if (tab) tab->Clicked.Subscribe(this, &CustomizationGUIPresenter::OnGroupItemClicked);
        }
    }
    // The wallet outlives the level: this exact subscription is removed again on disabling.
    _balanceSubscription = Systems::Economy::Instance().BalanceUpdated.Subscribe(
        this, &CustomizationGUIPresenter::OnBalanceUpdated);
}

void CustomizationGUIPresenter::OnDisable() {
    for (const auto& list : _detailsLists) {
        if (list) list->Clicked.Unsubscribe(this, &CustomizationGUIPresenter::OnDetailSelected);
    }
    if (buyButton) buyButton->onClick.RemoveListener(_buyListener);
    if (groupList) {
        for (const auto& tab : groupList->Groups()) {
            if (tab) tab->Clicked.Unsubscribe(this, &CustomizationGUIPresenter::OnGroupItemClicked);
        }
    }
    Systems::Economy::Instance().BalanceUpdated.Unsubscribe(_balanceSubscription);
}

void CustomizationGUIPresenter::OnBalanceUpdated(int balance) {
    if (totalBudget) totalBudget->SetText(std::to_string(balance));
}

void CustomizationGUIPresenter::SetBuyButtonLabel(const std::string& label) {
    if (Engine::Text* text = _buyButtonText.Get()) text->text = label;
}

void CustomizationGUIPresenter::OnDetailSelected(DetailListItem* item) {
    Detail* detail = item ? item->RelatedDetail() : nullptr;
    if (!detail) return;
    // Raised before the pick is stored: a listener that asks for SelectedDetailItem still gets the
    // previous one.
    DetailSelected.Raise(detail);
    _selectedDetailItem = item;
    // A price of 0 is worded as free; a price of 50 gives "-50", then the currency sign, a space
    // and the buy word.
    SetBuyButtonLabel(detail->Price() == 0
                          ? std::string(_buyWord) + " (free)"
                          : std::string("-").append(std::to_string(detail->Price())) + _dollarSign + " " + _buyWord);
    RefreshBuyButton();
}

void CustomizationGUIPresenter::OnBuyButtonClicked() {
    DetailListItem* item = _selectedDetailItem.Get();
    Detail* detail = item ? item->RelatedDetail() : nullptr;
    if (!detail || !_activeGroupItem) return;
    int price = detail->Price();

    // A balance equal to the price is enough: 100 buys at 100, while 99 does not. A refused
    // purchase leaves the pick and the tab set, so the button can be pressed again.
    if (Systems::Economy::Instance().Balance() < price) {
        // Whoever buys finds the balance short and answers with the blink.
        BuyButtonPressed.Raise(price);
    } else {
        _activeGroupItem->Disable();
        // Has to be set before the tab switch: if that switch clicks a tab, OnGroupItemClicked
        // runs EnsureActiveDetailIsPurchased, which would put the group back to its starting
        // detail were this one not yet marked.
        detail->SetPurchased(true);
        // Cleared before the switch and not after it, or a tab that the switch makes active would
        // be lost again.
        _activeGroupItem = nullptr;
        if (groupList && groupList->HasEnabledGroup()) groupList->SwitchToEnabledGroup();
        // The buyer takes the money; it may end the shopping at once, which hides this screen.
        BuyButtonPressed.Raise(price);
        // A tab switch may have dropped the pick already; this covers the case where no enabled
        // group was left to switch to.
        _selectedDetailItem = nullptr;
        if (vfxMoney) vfxMoney->Play(true);
        Engine::Audio::Play(Systems::GameSounds::Coins);
    }
    SetBuyButtonLabel(_buyWord);
    RefreshBuyButton();
}

void CustomizationGUIPresenter::OnGroupItemClicked(DetailsGroupItem* item) {
    // Runs first because it reads the pick, which is dropped below. Tapping the tab that is
    // already active goes the same way and drops the pick too.
    EnsureActiveDetailIsPurchased();
    _activeGroupItem = item;
    if (DetailListItem* selected = _selectedDetailItem.Get()) {
        selected->Deselect();
        // A pick belongs to the tab it was made in: a buy press after a switch must not buy a
        // detail of another group while disabling this tab.
        _selectedDetailItem = nullptr;
        SetBuyButtonLabel(_buyWord);
    }
    RefreshBuyButton();
}

// Takes back a detail that was only tried on. With A shown at the start and B picked but not
// bought, B is switched off and A on again; children without a Detail are left as they are. A
// bought detail stays, and with no pick nothing happens.
void CustomizationGUIPresenter::EnsureActiveDetailIsPurchased() {
    DetailListItem* item = _selectedDetailItem.Get();
    Detail* detail = item ? item->RelatedDetail() : nullptr;
    if (!detail || detail->Purchased()) return;
    // Back to what the group showed when the level started.
    Engine::SceneObject* container = detail->GetSceneObject().Parent();
    if (!container) return;
    for (size_t i = 0; i < container->ChildCount(); ++i) {
        Engine::SceneObject* child = container->Child(i);
        if (auto* sibling = child->GetComponent<Detail>()) child->SetActive(sibling->Init());
    }
}

void CustomizationGUIPresenter::OnNextStageButtonPressed() {
    // Done before the event, so that listeners to NextStage no longer find the tried-on detail in
    // place.
    EnsureActiveDetailIsPurchased();
    NextStage.Raise();
}

void CustomizationGUIPresenter::UpdateTotalBudget() {
    if (totalBudget) totalBudget->SetText(std::to_string(Systems::Economy::Instance().Balance()));
}

void CustomizationGUIPresenter::FillList(const std::vector<Engine::Ref<Detail>>& details) {
    std::vector<DetailListItem*> items = DetailListItem::Add(details);
    for (const auto& list : _detailsLists) {
        if (list) list->FillWithSuitable(items);
    }
}

// Lists not marked Available do not count: with 30 in an unavailable list and 80 in an available
// one, the result is 80. With no available list it is the largest int; compare it, but do not add
// to it, as that would overflow.
int CustomizationGUIPresenter::MinItemPrice() const {
    int min = std::numeric_limits<int>::max();
    for (const auto& list : _detailsLists) {
        if (list && list->Available) min = std::min(min, list->MinItemPrice());
    }
    return min;
}

void CustomizationGUIPresenter::NotEnoughMoneyNotification() {
    Engine::Audio::Play(Systems::GameSounds::Buzz);
    // A blink still running from an earlier press ends first, back at its colour and place.
    Engine::Tweens::CompleteAll();
    Engine::Text* label = totalBudget ? totalBudget->Label() : nullptr;
    if (!label) return;
    // Four yoyo legs of 0.1 go to red, back, to red and back, so the even count ends on the
    // starting colour. An odd count would leave the label red.
    Engine::Tweens::Color(
        *label, [label] { return label->color; }, [label](Engine::Color color) { label->color = color; },
        Engine::Color::Red(), 0.1f)
        .SetLoops(4, Engine::LoopType::Yoyo);
    Engine::Tweens::ShakePosition(totalBudget->GetTransform(), 0.2f, 10.0f, 25, 180.0f, true);
}

// Only counts: true with no enabled tab or exactly one, whichever tab that is, and also when there
// is no group list. Two enabled tabs out of three give false.
bool CustomizationGUIPresenter::AllGroupsExceptPillowsDisabled() const {
    int enabled = 0;
    if (groupList) {
        for (const auto& tab : groupList->Groups())
            enabled += tab && tab->IsEnabled();
    }
    return enabled < 2;
}

} // namespace Velmora::Presenter::GUI
