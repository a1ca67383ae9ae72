#pragma once
// One group tab of the shop: its click step shows its list and marks it in the selected colour.
// Once its group is bought the shop disables it: it stops reacting to taps, keeps the selected
// colour for good and its list is no longer available.
#include "Velmora/Model/DetailGroup.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/IPointerClickHandler.h"

namespace Velmora::Presenter::GUI {

class DetailsList;

class DetailsGroupItem : public Engine::Component, public Engine::IPointerClickHandler {
public:
    /// Informative only: the group that counts is the one of detailsList.
    Model::DetailGroup group = Model::DetailGroup::None;
    Engine::Ref<DetailsList> detailsList;
    Engine::Event<DetailsGroupItem*> Clicked;

    static void Describe(Engine::TypeBuilder<DetailsGroupItem>& type);

    /// The click step: shows the list, takes the selected colour, raises Clicked. Runs on a tap
    /// while the tab is enabled, and when the shop or the strip calls it.
    void Click();
    /// White again, unless the tab is disabled.
    void Unselect();
    void Disable();
    /// Hides the list.
    void DisableRelatedDetailsList();

    void OnPointerClick(Engine::PointerEventData& eventData) override;

private:
    void Tint(const Engine::Color& color);

    Engine::TweenHandle _scalingTween;
    bool _colorLocked = false;
};

} // namespace Velmora::Presenter::GUI
