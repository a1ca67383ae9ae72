/*
 * Answers a tab's click by resetting every other tab of the strip, so that only the clicked tab's
 * list stays shown.
 */
#include "Velmora/Presenter/GUI/DetailGroupsList.h"

#include "Velmora/Presenter/GUI/DetailsGroupItem.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<DetailGroupsList, Engine::Component> registration;
}

void DetailGroupsList::Describe(Engine::TypeBuilder<DetailGroupsList>& type) {
    type.Method("ScaleDownAllGroups", &DetailGroupsList::ScaleDownAllGroups)
        .Method("SwitchToEnabledGroup", &DetailGroupsList::SwitchToEnabledGroup);
}

// Has to run before OnEnable, which subscribes to exactly the tabs found here.
void DetailGroupsList::OnCreate() {
    for (DetailsGroupItem* tab : GetComponentsInChildren<DetailsGroupItem>())
        _groups.emplace_back(tab);
    if (_groups.empty()) Engine::Log::Warning(TypeName() + ": There is no DetailsGroupItem.");
}

void DetailGroupsList::OnEnable() {
    for (const auto& tab : _groups) {
        if (tab) tab->Clicked.Subscribe(this, &DetailGroupsList::OnGroupClicked);
    }
}

void DetailGroupsList::OnDisable() {
    for (const auto& tab : _groups) {
        if (tab) tab->Clicked.Unsubscribe(this, &DetailGroupsList::OnGroupClicked);
    }
}

void DetailGroupsList::OnGroupClicked(DetailsGroupItem* clicked) {
    for (const auto& tab : _groups) {
        // The clicked tab is passed over because its Click() has already shown its list and tinted
        // it before raising the event.
        if (!tab || tab.Get() == clicked) continue;
        tab->DisableRelatedDetailsList();
        tab->Unselect();
    }
}

bool DetailGroupsList::HasEnabledGroup() const {
    for (const auto& tab : _groups) {
        if (tab && tab->IsEnabled()) return true;
    }
    return false;
}

void DetailGroupsList::SwitchToEnabledGroup() {
    for (const auto& tab : _groups) {
        // With tabs 0, 1 and 2 and tab 1 disabled, tab 0 is clicked and then tab 2, whose click
        // hides the list of tab 0 again.
        if (tab && tab->IsEnabled()) tab->Click();
    }
}

void DetailGroupsList::ScaleDownAllGroups() {
    for (const auto& tab : _groups) {
        if (tab) tab->Unselect();
    }
}

} // namespace Velmora::Presenter::GUI
