#include "Template/EventData.h"

#include "engine/core/TypeInfo.h"

Engine::Ref<EventData> EventData::McThis;

namespace {
Engine::TypeRegistration<EventData, Engine::Component> registration;
}

void EventData::Describe(Engine::TypeBuilder<EventData>& type) {
    type.Field("Speed", &EventData::Speed);
}

void EventData::OnCreate() {
    McThis = this;
}

Engine::Vector2 EventData::Normalized(Engine::Vector2 vector) {
    float length = glm::length(vector);
    return length > 1e-5f ? vector / length : Engine::Vector2(0.0f);
}

void EventData::Keep(const Engine::PointerEventData& eventData) {
    // A copy, not the live record: the event system reuses that record for whatever the pointer
    // presses next, which is not this area's business.
    _data = eventData;
    _data.pressed = nullptr;
    _data.dragged = nullptr;
}

void EventData::OnDrag(Engine::PointerEventData& eventData) {
    if (eventData.pointerId != _owner) return;
    Keep(eventData);
    _movement = _fresh ? _movement + eventData.delta : eventData.delta;
    _fresh = true;
    DataNormal = Normalized(_movement);
    DataDelta = _movement * Speed;
}

void EventData::OnPointerDown(Engine::PointerEventData& eventData) {
    if (_owner != NoPointer && _owner != eventData.pointerId) return; // another finger holds the area
    _owner = eventData.pointerId;
    DataNormal = Normalized(eventData.delta);
    Keep(eventData);
    DataDelta = DataNormal * Speed;
    _movement = Engine::Vector2(0.0f);
    _fresh = true;
    PointerDown.Raise();
}

void EventData::OnPointerUp(Engine::PointerEventData& eventData) {
    if (eventData.pointerId != _owner) return;
    _owner = NoPointer;
    PointerUp.Raise();
    // The event system clears its record's drag flag after the release events; this copy follows.
    _data.isDown = false;
    _data.dragging = false;
}

void EventData::OnDisable() {
    // A hidden area no longer hears the release of the press it holds.
    _owner = NoPointer;
    _data.isDown = false;
    _data.dragging = false;
}

void EventData::OnUpdate() {
    if (!_fresh) {
        DataDelta = Engine::Vector2(0.0f);
        DataNormal = Engine::Vector2(0.0f);
        _movement = Engine::Vector2(0.0f);
    }
    _fresh = false;
    if (_data.dragging) Holding.Raise();
}
