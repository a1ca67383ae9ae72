#pragma once
// An on-screen stick: the component sits on the background element, whose rectangle is where it
// can be pressed, and moves a handle element (a child anchored at the background's centre).
// Pressing and dragging puts the handle under the pointer, no further than the edge; the value is
// the pointer's offset from the centre over the radius (half the background's shorter side),
// clamped to the unit circle, so a point beyond the edge gives a unit vector. It is 0 while
// released. The first pointer to press it owns it until that pointer is released.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

#include <string>
#include <string_view>

namespace Engine {

template <class T>
class TypeBuilder;
class RectTransform;

class Joystick : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
public:
    /// Authored: "handle", "handleRange", "horizontalAxis", "verticalAxis".
    static void Describe(TypeBuilder<Joystick>& type);

    /// Null: the first child with a RectTransform.
    Ref<RectTransform> handle;
    /// How far the handle travels at full tilt, in radii of the background (the value ignores it).
    float handleRange = 1.0f;
    /// The axis names it provides to InputAxes.
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    Vector2 Value() const { return _value; }
    float Horizontal() const { return _value.x; }
    float Vertical() const { return _value.y; }
    bool IsHeld() const { return _held; }
    /// This stick's value for an axis name; false when it does not provide that axis.
    bool ReadAxis(std::string_view name, float& value) const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Follows the pointer's record between drag events too: drags begin only past the threshold.
    void OnUpdate() override;

private:
    void Track(Vector2 screenPoint);
    void Release();
    RectTransform* HandleRect() const;

    Vector2 _value{0.0f};
    int _pointerId = 0;
    bool _held = false;
};

} // namespace Engine
