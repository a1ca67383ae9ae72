/*
 * Keeps the shop's hints in step with what the player has bought and can pay for. Two paths feed
 * it: each late update derives the tab marks, checklist, goal line and purchase hint afresh from
 * the shop's tabs and lists, while a balance event starts the floating change label and may raise
 * the out-of-money banner. Enabling takes the current balance as the base for later differences
 * and, before any tab is active, arranges the lists so that the first picture already looks
 * selected.
 */
#include "Velmora/Presenter/GUI/ShopGuide.h"

#include "Velmora/Component/TotalBudgetText.h"
#include "Velmora/Model/ConfigDataSO.h"
#include "Velmora/Model/MiscConfigData.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/DetailGroupsList.h"
#include "Velmora/Presenter/GUI/DetailListItem.h"
#include "Velmora/Presenter/GUI/DetailsGroupItem.h"
#include "Velmora/Presenter/GUI/DetailsList.h"
#include "Velmora/Presenter/GUI/ShopRowLook.h"
#include "Velmora/Presenter/GUI/WinGoal.h"
#include "Velmora/Systems/Economy.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSettings.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<ShopGuide, Engine::Component> registration;

// Null when the tab has no child or its first child has no text; callers must check.
Engine::Text* TabLabel(const DetailsGroupItem& tab) {
    Engine::SceneObject* first = tab.GetSceneObject().Child(0);
    return first ? first->GetComponent<Engine::Text>() : nullptr;
}

// A tab without a child of that name is left alone, and the state is written only when it differs,
// as this runs for every tab each frame.
void SetShown(const DetailsGroupItem& tab, const char* child, bool shown) {
    if (Engine::SceneObject* object = tab.GetSceneObject().FindChild(child)) {
        if (object->ActiveSelf() != shown) object->SetActive(shown);
    }
}

// A non-null result also proves that the shop itself is set, which callers rely on when they use
// it after checking only the tabs.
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
        .Field("balanceChange", &ShopGuide::balanceChange)
        .Field("changeSeconds", &ShopGuide::changeSeconds)
        .Field("changeRise", &ShopGuide::changeRise)
        .Field("stillAffordableText", &ShopGuide::stillAffordableText);
}

void ShopGuide::OnEnable() {
    _balanceSubscription =
        Systems::Economy::Instance().BalanceUpdated.Subscribe(this, &ShopGuide::OnBalanceUpdated);
    // Changes made while this component was disabled are taken into the base here and never float
    // as a label.
    _balance = Systems::Economy::Instance().Balance();
    if (Engine::Text* change = balanceChange.Get()) {
        // The resting place is read only the first time. A finished float leaves the label raised
        // by changeRise, so reading it again on a later enable would make it climb a little
        // further each time.
        if (auto* rect = dynamic_cast<Engine::RectTransform*>(&change->GetTransform());
            rect && !_changeRestKnown) {
            _changeRest = rect->anchoredPosition;
            _changeRestKnown = true;
        }
        change->GetSceneObject().SetActive(false);
    }
    _floating = false;
    ArrangeFirstPicture();
    Refresh();
}

void ShopGuide::OnDisable() {
    Systems::Economy::Instance().BalanceUpdated.Unsubscribe(_balanceSubscription);
    // No late update will finish the float once this is disabled, so it is jumped to its end,
    // which hides the label.
    if (_floating) FloatChange(1.0f);
    Refresh();
}

// Imitates the look of the first tab's click without running it: only that tab's list stays shown
// and the tab takes the selected colour, but no event is raised and no tab becomes active.
void ShopGuide::ArrangeFirstPicture() {
    CustomizationGUIPresenter* screen = shop.Get();
    const auto* tabs = Tabs(screen);
    DetailsGroupItem* first = screen ? screen->initActiveGroupItem.Get() : nullptr;
    // Once the start-up click has run, a tab is active and the lists are as the player left them.
    if (!tabs || !first || screen->ActiveGroupItem()) return;
    // Only once the lists hold their rows: they collect them while shown.
    bool filled = false;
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
        image->color = misc ? misc->Data().selectedColor : Model::MiscConfigData{}.selectedColor;
    }
}

void ShopGuide::OnBalanceUpdated(int balance) {
    const int change = balance - _balance;
    _balance = balance;
    // A purchase from 500 to 350 shows "-150$"; a free one changes nothing and shows no label. A
    // change arriving during a float replaces the text and starts again from the rest position,
    // without adding the two amounts.
    if (Engine::Text* text = balanceChange.Get(); text && change != 0) {
        // Appended in place: "-" + std::to_string(...) trips GCC 12's -Wstringop-overflow.
        text->text = change < 0 ? "-" : "+";
        text->text.append(std::to_string(std::abs(change))).append("$");
        text->GetSceneObject().SetActive(true);
        _changeElapsed = 0.0f;
        _floating = true;
        FloatChange(0.0f);
    }
    CustomizationGUIPresenter* screen = shop.Get();
    const DetailGroupsList* tabs = screen ? screen->groupList.Get() : nullptr;
    // The same test that ends the shopping at once, but only while a group is still open: after
    // the last group there is nothing left to buy, money or not.
    if (screen && tabs && tabs->HasEnabledGroup() && balance < screen->MinItemPrice()) {
        if (Engine::SceneObject* banner = outOfMoneyBanner.Get()) banner->SetActive(true);
    }
}

void ShopGuide::OnLateUpdate() {
    if (_floating) {
        _changeElapsed += Engine::Time::DeltaTime();
        // A duration of zero or less ends the float on the first late update and avoids the
        // division.
        FloatChange(changeSeconds > 0.0f ? _changeElapsed / changeSeconds : 1.0f);
    }
    Refresh();
}

// Places the label for progress t, clamped to 0 to 1. The fade starts slowly, with alpha 0.75 at t
// = 0.5, and reaching 1 hides the label and stops the float.
void ShopGuide::FloatChange(float t) {
    Engine::Text* text = balanceChange.Get();
    if (!text) return;
    t = std::clamp(t, 0.0f, 1.0f);
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(&text->GetTransform())) {
        rect->anchoredPosition =
            _changeRest + Engine::Vector2(0.0f, changeRise * Engine::ApplyEase(Engine::Ease::OutQuad, t));
    }
    text->color.a = 1.0f - t * t;
    if (t >= 1.0f) {
        _floating = false;
        text->GetSceneObject().SetActive(false);
    }
}

std::string ShopGuide::StillAffordable() const {
    CustomizationGUIPresenter* screen = shop.Get();
    const auto* tabs = Tabs(screen);
    // With fewer than two tabs still enabled the hint is empty, even if something in the last
    // group is affordable.
    if (!tabs || screen->AllGroupsExceptPillowsDisabled()) return {};
    const int balance = Systems::Economy::Instance().Balance();
    const Detail* cheapest = nullptr;
    const DetailsGroupItem* cheapestTab = nullptr;
    for (const auto& tab : *tabs) {
        DetailsList* list = tab && tab->IsEnabled() ? tab->detailsList.Get() : nullptr;
        if (!list || !list->Available) continue;
        for (const auto& row : list->Items()) {
            const Detail* detail = row ? row->RelatedDetail() : nullptr;
            // The worn detail is no purchase; a bought group is closed.
            if (!detail || detail->Init() || detail->Purchased() || detail->Price() > balance) continue;
            // The strict comparison keeps the earliest row on equal prices, in tab order and then
            // row order: of 30, 0 and 0 the first 0 wins.
            if (!cheapest || detail->Price() < cheapest->Price()) {
                cheapest = detail;
                cheapestTab = tab.Get();
            }
        }
    }
    if (!cheapest) return {};
    std::string group;
    if (const Engine::Text* label = TabLabel(*cheapestTab)) group = label->text;
    // tolower needs a value in the unsigned char range, hence the lambda's parameter type; a plain
    // negative char would be undefined behaviour.
    std::transform(group.begin(), group.end(), group.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string name = ShopRowLook::ShortName(*cheapest);
    std::string line = "You can still buy: ";
    // With the label "Legs", a detail named "Red" at 40 reads "Red legs 40$", a free one "Red
    // legs, free", and the name "None" becomes "No legs".
    line += name == "None" ? "No " + group : name + (group.empty() ? "" : " " + group);
    line += cheapest->Price() == 0 ? ", free" : " " + std::to_string(cheapest->Price()) + "$";
    return line;
}

std::string ShopGuide::Checklist() const {
    const auto* tabs = Tabs(shop.Get());
    if (!tabs) return {};
    std::string text;
    int inLine = 0;
    for (const auto& tab : *tabs) {
        if (!tab) continue;
        Engine::Text* label = TabLabel(*tab);
        // The break is added before the fourth entry rather than after the third, so the text
        // never ends in an empty line: six tabs give two lines of three.
        if (inLine == 3) {
            text += "\n";
            inLine = 0;
        } else if (!text.empty()) {
            text += "    ";
        }
        // A disabled tab component is what counts as bought: it gets the check mark, an open one
        // the circle.
        text += tab->IsEnabled() ? "\u25CB " : "\u2713 ";
        text += label ? label->text : std::string("?");
        ++inLine;
    }
    return text;
}

// Holds no state of its own between calls, so it can run at any time and as often as needed; every
// mark and text follows from the shop as it stands.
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
        // The marker and the tick exclude each other, so a bought tab loses its marker even while
        // it is still the active one.
        SetShown(*tab, "Marker", !bought && tab.Get() == active);
        SetShown(*tab, "Tick", bought);
        if (Engine::Text* label = TabLabel(*tab)) label->color = bought ? boughtLabelColor : openLabelColor;
    }
    if (Engine::Text* text = checklistText.Get()) text->text = Checklist();
    if (Engine::Text* text = goalText.Get()) text->text = WinGoal::GoalLine(WinGoal::Groups(screen));
    if (Engine::Text* text = stillAffordableText.Get()) text->text = StillAffordable();
}

} // namespace Velmora::Presenter::GUI
