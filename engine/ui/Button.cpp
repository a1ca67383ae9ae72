/*
 * Turns pointer events into clicks and a pressed-in look. The press stores the resting scale and
 * shrinks the object, and Release puts that scale back on pointer up or on disable, guarded by
 * _pressed.
 */
#include "engine/ui/Button.h"

#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {
TypeRegistration<Button, Component> registration;
}

void Button::Describe(TypeBuilder<Button>& type) {
    type.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("clickSound", &Button::clickSound)
        .Field("pressedScale", &Button::pressedScale)
        .Method("OnClick", &Button::OnClick);
}

void Button::OnClick() {
    if (!CanBeClicked()) return;
    if (!clickSound.empty()) Audio::Play(clickSound);
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    OnClick();
}

void Button::OnPointerDown(PointerEventData&) {
    // A second finger must not press again: _restScale would take the shrunken scale, and the
    // button would stay at 0.94 of its size after release.
    if (_pressed || !CanBeClicked()) return;
    Transform& transform = GetSceneObject().GetTransform();
    _restScale = transform.LocalScale();
    transform.SetLocalScale(_restScale * pressedScale);
    _pressed = true;
}

void Button::OnPointerUp(PointerEventData&) {
    Release();
}

void Button::OnDisable() {
    // A press that hides its own screen never sees the release.
    Release();
}

void Button::Release() {
    // Without a press _restScale may be stale or still its default, so the object's scale is left
    // alone.
    if (!_pressed) return;
    GetSceneObject().GetTransform().SetLocalScale(_restScale);
    _pressed = false;
}

} // namespace Engine
