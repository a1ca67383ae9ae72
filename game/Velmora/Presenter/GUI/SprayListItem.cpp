#include "Velmora/Presenter/GUI/SprayListItem.h"

#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<SprayListItem, Engine::Component> registration;
}

void SprayListItem::Describe(Engine::TypeBuilder<SprayListItem>& type) {
    type.Field("color", &SprayListItem::color);
}

void SprayListItem::OnCreate() {
    // The swatch is drawn, and catches the pointer, through its image: a required companion.
    if (!GetComponent<Engine::Image>()) GetSceneObject().AddComponent<Engine::Image>();
}

void SprayListItem::OnPointerClick(Engine::PointerEventData&) {
    Clicked.Raise(color);
}

} // namespace Velmora::Presenter::GUI
