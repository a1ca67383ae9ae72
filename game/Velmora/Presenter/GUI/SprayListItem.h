#pragma once
// One colour swatch of the painting screen; a click on it reports its colour.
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

protected:
    void OnCreate() override;
};

} // namespace Velmora::Presenter::GUI
