/*
 * Turns one pointer's position into a stick value and a handle position. A press claims the
 * pointer, and Track then recomputes both from drag events and from the per-frame poll, while
 * Release zeroes both. InputAxes knows the stick only between OnEnable and OnDisable and reads it
 * through ReadAxis.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputAxes.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

namespace {
TypeRegistration<Joystick, Component> registration;
}

void Joystick::Describe(TypeBuilder<Joystick>& type) {
    type.Field("handle", &Joystick::handle)
        .Field("handleRange", &Joystick::handleRange)
        .Field("horizontalAxis", &Joystick::horizontalAxis)
        .Field("verticalAxis", &Joystick::verticalAxis);
}

bool Joystick::ReadAxis(std::string_view name, float& value) const {
    if (name == horizontalAxis) {
        value = _value.x;
        return true;
    }
    if (name == verticalAxis) {
        value = _value.y;
        return true;
    }
    return false;
}

void Joystick::OnPointerDown(PointerEventData& eventData) {
    if (_held && eventData.pointerId != _pointerId) return; // another finger already has it
    _held = true;
    _pointerId = eventData.pointerId;
    Track(eventData.position);
}

void Joystick::OnDrag(PointerEventData& eventData) {
    if (_held && eventData.pointerId == _pointerId) Track(eventData.position);
}

void Joystick::OnPointerUp(PointerEventData& eventData) {
    if (_held && eventData.pointerId == _pointerId) Release();
}

void Joystick::OnEnable() {
    InputAxes::AddJoystick(*this);
}

void Joystick::OnDisable() {
    // Lets go first, so a stick disabled in mid-press does not come back held, with an old value
    // or an off-centre handle.
    Release();
    InputAxes::RemoveJoystick(*this);
}

void Joystick::OnUpdate() {
    if (!_held) return;
    EventSystem* events = EventSystem::Current();
    const PointerEventData* pointer = events ? events->Pointer(_pointerId) : nullptr;
    // Covers a release that never reached OnPointerUp, as well as a missing event system or
    // pointer record; without it the stick would stay tilted.
    if (!pointer || !pointer->isDown) {
        Release();
        return;
    }
    Track(pointer->position);
}

RectTransform* Joystick::HandleRect() const {
    if (RectTransform* set = handle.Get()) return set;
    for (const auto& child : GetSceneObject().Children()) {
        if (auto* rect = dynamic_cast<RectTransform*>(&child->GetTransform())) return rect;
    }
    return nullptr;
}

void Joystick::Track(Vector2 screenPoint) {
    auto* background = dynamic_cast<RectTransform*>(&GetTransform());
    if (!background) return;
    Rect area = background->ScreenRect();
    float radius = 0.5f * std::min(area.Width(), area.Height());
    // Written as a negated test so that a NaN radius also ends up here instead of in the division.
    if (!(radius > 0.0f)) {
        _value = Vector2(0.0f); // no canvas, or no size: nowhere to tilt
    } else {
        // On a 200 by 100 area the radius is 50: a pointer 30 right and 40 up of the centre gives
        // (0.6, 0.8), and one 100 to the right gives (2, 0), cut to (1, 0).
        _value = (screenPoint - area.Center()) / radius;
        float length = glm::length(_value);
        if (length > 1.0f) _value /= length;
    }
    if (RectTransform* knob = HandleRect()) {
        // The handle moves in the background's own units, not screen units: a 200 by 200
        // background at scale 2 has a screen radius of 200, but its handle travels 100 at
        // handleRange 1.
        Vector2 size = background->Size();
        knob->anchoredPosition = _value * (0.5f * std::min(size.x, size.y) * handleRange);
    }
}

void Joystick::Release() {
    _held = false;
    _value = Vector2(0.0f);
    if (RectTransform* knob = HandleRect()) knob->anchoredPosition = Vector2(0.0f);
}

} // namespace Engine
