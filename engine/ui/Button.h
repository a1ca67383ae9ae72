#pragma once
// A clickable element. A pointer click, or OnClick from code, invokes onClick while the button is
// interactable, enabled and on an active object; otherwise the click is swallowed (it does not
// reach what lies beneath either). onClick.Invoke() calls the listeners regardless.
#include "engine/core/Component.h"
#include "engine/core/ListenerList.h"
#include "engine/ui/IPointerClickHandler.h"

namespace Engine {

template <class T>
class TypeBuilder;

class Button : public Component, public IPointerClickHandler {
public:
    /// Authored: "interactable", "onClick"; method "OnClick".
    static void Describe(TypeBuilder<Button>& type);

    bool interactable = true;
    ListenerList onClick;

    /// A click: invokes onClick when the button can be clicked now.
    void OnClick();
    bool CanBeClicked() const { return interactable && IsActiveAndEnabled(); }

    void OnPointerClick(PointerEventData& eventData) override;
};

} // namespace Engine
