/*
 * Shows a tab's own list and tint on a click, and leaves resetting the other tabs to the strip
 * that listens to Clicked.
 */
#include "Velmora/Presenter/GUI/DetailsGroupItem.h"

#include "Velmora/Model/ConfigDataSO.h"
#include "Velmora/Model/MiscConfigData.h"
#include "Velmora/Presenter/GUI/DetailsList.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/ui/Image.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<DetailsGroupItem, Engine::Component> registration;

Engine::Color SelectedColor() {
    const auto* asset = Model::ConfigDataSO<Model::MiscConfigData>::Instance();
    return asset ? asset->Data().selectedColor : Model::MiscConfigData{}.selectedColor;
}
} // namespace

void DetailsGroupItem::Describe(Engine::TypeBuilder<DetailsGroupItem>& type) {
    type.Field("group", &DetailsGroupItem::group)
        .Field("detailsList", &DetailsGroupItem::detailsList)
        .Method("Click", &DetailsGroupItem::Click);
}

void DetailsGroupItem::Tint(const Engine::Color& color) {
    if (auto* image = GetComponent<Engine::Image>()) image->color = color;
}

void DetailsGroupItem::Click() {
    if (detailsList) detailsList->GetSceneObject().SetActive(true);
    Tint(SelectedColor());
    // Raised last, so listeners find the list shown and the tint set; Click itself does not check
    // whether the tab is enabled.
    Clicked.Raise(this);
}

void DetailsGroupItem::OnPointerClick(Engine::PointerEventData&) {
    if (IsActiveAndEnabled()) Click();
}

void DetailsGroupItem::Unselect() {
    if (!_colorLocked) Tint(Engine::Color::White());
}

void DetailsGroupItem::Disable() {
    Engine::Log::Info("Dis");
    SetEnabled(false);
    // Takes the list out of the shop's MinItemPrice(); its object stays as it is until another
    // tab's click hides it.
    if (detailsList) detailsList->Available = false;
    Tint(SelectedColor());
    // Unselect checks this lock, so the strip's resets no longer turn the tab white.
    _colorLocked = true;
}

void DetailsGroupItem::DisableRelatedDetailsList() {
    if (detailsList) detailsList->GetSceneObject().SetActive(false);
}

} // namespace Velmora::Presenter::GUI
