#pragma once
// One colour swatch of the painting screen; a click on it picks it and reports its colour.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/ui/IPointerClickHandler.h"

namespace Velmora::Presenter::GUI {

class SprayListItem : public Engine::Component, public Engine::IPointerClickHandler {
public:
    Engine::Event<Engine::Color> Clicked;
    Engine::Color color = Engine::Color::White();

    static void Describe(Engine::TypeBuilder<SprayListItem>& type);

    void OnPointerClick(Engine::PointerEventData& eventData) override;

    /// The picked swatch of its list stands out: its outline (when it has one) shows and it is
    /// drawn a little larger. Picking one unpicks its siblings. A click picks the swatch.
    void Pick();
    bool IsPicked() const { return _picked; }

private:
    void ShowPicked(bool picked);
    bool _picked = false;

protected:
    void OnCreate() override;
};

} // namespace Velmora::Presenter::GUI
