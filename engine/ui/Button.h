#pragma once
// A clickable element. A pointer click, or OnClick from code, invokes onClick while the button is
// interactable, enabled and on an active object; otherwise the click is swallowed (it does not
// reach what lies beneath either). onClick.Invoke() calls the listeners regardless.
//
// Feedback: while a pointer holds a clickable button it is drawn pressed in (scaled by
// pressedScale), and a click plays clickSound through the audio service (empty: none).
#include "engine/core/Component.h"
#include "engine/core/ListenerList.h"
#include "engine/math/Vector.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

#include <string>

namespace Engine {

template <class T>
class TypeBuilder;

class Button : public Component,
               public IPointerClickHandler,
               public IPointerDownHandler,
               public IPointerUpHandler {
public:
    /// Authored: "interactable", "onClick", "clickSound", "pressedScale"; method "OnClick".
    static void Describe(TypeBuilder<Button>& type);

    bool interactable = true;
    ListenerList onClick;
    std::string clickSound = "tap";
    float pressedScale = 0.94f;

    /// A click: invokes onClick when the button can be clicked now.
    void OnClick();
    bool CanBeClicked() const { return interactable && IsActiveAndEnabled(); }
    bool IsPressed() const { return _pressed; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisable() override;

private:
    void Release();

    bool _pressed = false;
    Vector3 _restScale{1.0f};
};

} // namespace Engine
