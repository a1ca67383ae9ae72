/*
 * Keeps the shop's goal, checklist, tab looks and budget label in step with the purchases. A
 * balance change starts a count from the number on the label, and OnLateUpdate moves it on and
 * then refreshes the rest from the tabs' current state. Enabling takes over the current balance
 * and arranges the lists before the first refresh; disabling finishes a running count. The tabs
 * are read from the shop each time, so no copy of their state is kept here.
 */
#include "Velmora/Presenter/GUI/ShopGuide.h"

#include "Velmora/Component/TotalBudgetText.h"
#include "Velmora/Model/ConfigDataSO.h"
#include "Velmora/Model/MiscConfigData.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/DetailGroupsList.h"
#include "Velmora/Presenter/GUI/DetailsGroupItem.h"
#include "Velmora/Presenter/GUI/DetailsList.h"
#include "Velmora/Presenter/GUI/WinGoal.h"
#include "Velmora/Systems/Economy.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSettings.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<ShopGuide, Engine::Component> registration;

Engine::Text* TabLabel(const DetailsGroupItem& tab) {
    Engine::SceneObject* first = tab.GetSceneObject().Child(0);
    return first ? first->GetComponent<Engine::Text>() : nullptr;
}

// Refresh runs every frame, so SetActive is called just when the state differs. A tab without the
// named child is left as it is.
void SetShown(const DetailsGroupItem& tab, const char* child, bool shown) {
    if (Engine::SceneObject* object = tab.GetSceneObject().FindChild(child)) {
        if (object->ActiveSelf() != shown) object->SetActive(shown);
    }
}

// Null when the shop or its group list is missing. The result points into the list's own vector,
// so it must not be kept beyond the list's life.
const std::vector<Engine::Ref<DetailsGroupItem>>* Tabs(const CustomizationGUIPresenter* shop) {
    const DetailGroupsList* list = shop ? shop->groupList.Get() : nullptr;
    return list ? &list->Groups() : nullptr;
}
} // namespace

void ShopGuide::Describe(Engine::TypeBuilder<ShopGuide>& type) {
    type.Field("shop", &ShopGuide::shop)
        .Field("goalText", &ShopGuide::goalText)
        .Field("checklistText", &ShopGuide::checklistText)
        .Field("outOfMoneyBanner", &ShopGuide::outOfMoneyBanner)
        .Field("openLabelColor", &ShopGuide::openLabelColor)
        .Field("boughtLabelColor", &ShopGuide::boughtLabelColor)
        .Field("countSeconds", &ShopGuide::countSeconds);
}

void ShopGuide::OnEnable() {
    _balanceSubscription =
        Systems::Economy::Instance().BalanceUpdated.Subscribe(this, &ShopGuide::OnBalanceUpdated);
    // Shown and target values start equal, so a balance that changed while the screen was hidden
    // is not counted through on return.
    _shown = _countTo = Systems::Economy::Instance().Balance();
    _counting = false;
    ArrangeFirstPicture();
    Refresh();
}

void ShopGuide::OnDisable() {
    Systems::Economy::Instance().BalanceUpdated.Unsubscribe(_balanceSubscription);
    // Jumps to the target, since no further late update will finish the count while the screen is
    // off.
    if (_counting) ShowBalance(_countTo);
    _counting = false;
    // The purchase that ends the shopping hides the screen in the same frame: show it counted.
    Refresh();
}

void ShopGuide::ArrangeFirstPicture() {
    CustomizationGUIPresenter* screen = shop.Get();
    const auto* tabs = Tabs(screen);
    DetailsGroupItem* first = screen ? screen->initActiveGroupItem.Get() : nullptr;
    // Once the start-up click has run, a tab is active and the lists are as the player left them.
    if (!tabs || !first || screen->ActiveGroupItem()) return;
    // Only once the lists hold their rows: they collect them while shown.
    bool filled = false;
    // One list with rows is enough to count as filled. Hiding the lists while all are still empty
    // would keep them from collecting their rows.
    for (const auto& tab : *tabs) {
        if (tab && tab->detailsList && !tab->detailsList->Items().empty()) filled = true;
    }
    if (!filled) return;
    for (const auto& tab : *tabs) {
        DetailsList* list = tab ? tab->detailsList.Get() : nullptr;
        if (list) list->GetSceneObject().SetActive(tab.Get() == first);
    }
    if (auto* image = first->GetComponent<Engine::Image>()) {
        const auto* misc = Model::ConfigDataSO<Model::MiscConfigData>::Instance();
        // Without a config asset the colour comes from a default-constructed MiscConfigData.
        image->color = misc ? misc->Data().selectedColor : Model::MiscConfigData{}.selectedColor;
    }
}

void ShopGuide::OnBalanceUpdated(int balance) {
    // Starts from the number on the label, not from the old target, so a second purchase during a
    // count does not make it jump. With 80 showing on the way from 100 to 60, a new balance of 40
    // counts from 80 to 40.
    _countFrom = _shown;
    _countTo = balance;
    _countElapsed = 0.0f;
    // Requiring a positive duration also keeps OnLateUpdate from dividing by zero.
    _counting = countSeconds > 0.0f && _countFrom != _countTo;
    CustomizationGUIPresenter* screen = shop.Get();
    const DetailGroupsList* tabs = screen ? screen->groupList.Get() : nullptr;
    // The same test that ends the shopping at once, but only while a group is still open: after
    // the last group there is nothing left to buy, money or not.
    if (screen && tabs && tabs->HasEnabledGroup() && balance < screen->MinItemPrice()) {
        if (Engine::SceneObject* banner = outOfMoneyBanner.Get()) banner->SetActive(true);
    }
}

void ShopGuide::OnLateUpdate() {
    if (_counting) {
        _countElapsed += Engine::Time::DeltaTime();
        // Clamped so that a long frame lands on the target instead of running past it.
        const float t = std::clamp(_countElapsed / countSeconds, 0.0f, 1.0f);
        // OutQuad starts fast and slows down: halfway through the time it gives 0.75, so a count
        // from 100 to 60 already shows 70.
        const float eased = Engine::ApplyEase(Engine::Ease::OutQuad, t);
        ShowBalance(static_cast<int>(std::lround(_countFrom + (_countTo - _countFrom) * eased)));
        if (t >= 1.0f) _counting = false;
    }
    // Runs after the count and in every late update, so a bought group shows without an event of
    // its own.
    Refresh();
}

void ShopGuide::ShowBalance(int balance) {
    _shown = balance;
    CustomizationGUIPresenter* screen = shop.Get();
    if (screen && screen->totalBudget) screen->totalBudget->SetText(std::to_string(balance));
}

std::string ShopGuide::Checklist() const {
    const auto* tabs = Tabs(shop.Get());
    if (!tabs) return {};
    std::string text;
    int inLine = 0;
    for (const auto& tab : *tabs) {
        if (!tab) continue;
        Engine::Text* label = TabLabel(*tab);
        // The break is written before the fourth entry of a line, not after the third, so the text
        // never ends in an empty line. Six tabs give two lines of three.
        if (inLine == 3) {
            text += "\n";
            inLine = 0;
        } else if (!text.empty()) {
            text += "    ";
        }
        text += tab->IsEnabled() ? "\u25CB " : "\u2713 ";
        // A tab without a label still takes its place, shown as a question mark.
        text += label ? label->text : std::string("?");
        ++inLine;
    }
    return text;
}

void ShopGuide::Refresh() {
    CustomizationGUIPresenter* screen = shop.Get();
    const auto* tabs = Tabs(screen);
    if (!tabs) return;
    DetailsGroupItem* active = screen->ActiveGroupItem();
    // Before the start-up click the tab it will select is the one shown selected.
    if (!active) active = screen->initActiveGroupItem.Get();
    for (const auto& tab : *tabs) {
        if (!tab) continue;
        const bool bought = !tab->IsEnabled();
        // Buying wins over selection: a bought tab that is still active shows its tick and no
        // marker.
        SetShown(*tab, "Marker", !bought && tab.Get() == active);
        SetShown(*tab, "Tick", bought);
        if (Engine::Text* label = TabLabel(*tab)) label->color = bought ? boughtLabelColor : openLabelColor;
    }
    if (Engine::Text* text = checklistText.Get()) text->text = Checklist();
    if (Engine::Text* text = goalText.Get()) text->text = WinGoal::GoalLine(WinGoal::Groups(screen));
}

} // namespace Velmora::Presenter::GUI
