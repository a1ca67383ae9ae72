/*
 * Marks one swatch of a list as picked and reports its colour. A click runs Pick, which clears the
 * mark on the siblings under the same parent and sets it here, and then raises Clicked. Code that
 * calls Pick itself gets the mark without the event.
 */
#include "Velmora/Presenter/GUI/SprayListItem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<SprayListItem, Engine::Component> registration;
constexpr float PickedScale = 1.12f;
} // namespace

void SprayListItem::Describe(Engine::TypeBuilder<SprayListItem>& type) {
    type.Field("color", &SprayListItem::color);
}

void SprayListItem::OnCreate() {
    // The swatch is drawn, and catches the pointer, through its image: a required companion.
    if (!GetComponent<Engine::Image>()) GetSceneObject().AddComponent<Engine::Image>();
}

void SprayListItem::OnPointerClick(Engine::PointerEventData&) {
    // Picking comes first, so a Clicked listener already finds IsPicked true here and false on the
    // siblings.
    Pick();
    Clicked.Raise(color);
}

void SprayListItem::Pick() {
    if (Engine::SceneObject* parent = GetSceneObject().Parent()) {
        for (size_t i = 0; i < parent->ChildCount(); ++i) {
            auto* sibling = parent->Child(i)->GetComponent<SprayListItem>();
            if (sibling && sibling != this && sibling->_picked) sibling->ShowPicked(false);
        }
    }
    ShowPicked(true);
}

void SprayListItem::ShowPicked(bool picked) {
    _picked = picked;
    if (auto* outline = GetComponent<Engine::Outline>()) outline->SetEnabled(picked);
    // The scale is set, not multiplied, so picking twice still gives 1.12 and not 1.25.
    GetTransform().SetLocalScale(
        Engine::Vector3(picked ? PickedScale : 1.0f, picked ? PickedScale : 1.0f, 1.0f));
}

} // namespace Velmora::Presenter::GUI
