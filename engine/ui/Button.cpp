#include "engine/ui/Button.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Button, Component> registration;
}

void Button::Describe(TypeBuilder<Button>& type) {
    type.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Method("OnClick", &Button::OnClick);
}

void Button::OnClick() {
    if (CanBeClicked()) onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    OnClick();
}

} // namespace Engine
