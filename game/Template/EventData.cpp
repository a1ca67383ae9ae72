#include "Template/EventData.h"

#include "engine/core/TypeInfo.h"
#include "engine/ui/EventSystem.h"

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

const Engine::PointerEventData& EventData::Data() const {
    if (_hasPointer) {
        if (Engine::EventSystem* events = Engine::EventSystem::Current()) {
            if (const Engine::PointerEventData* record = events->Pointer(_pointerId)) return *record;
        }
    }
    return _detached;
}

Engine::Vector2 EventData::Normalized(Engine::Vector2 vector) {
    float length = glm::length(vector);
    return length > 1e-5f ? vector / length : Engine::Vector2(0.0f);
}

void EventData::OnDrag(Engine::PointerEventData& eventData) {
    _hasPointer = true;
    _pointerId = eventData.pointerId;
    DataNormal = Normalized(eventData.delta);
    DataDelta = eventData.delta * Speed;
}

void EventData::OnPointerDown(Engine::PointerEventData& eventData) {
    DataNormal = Normalized(eventData.delta);
    _hasPointer = true;
    _pointerId = eventData.pointerId;
    DataDelta = DataNormal * Speed;
    PointerDown.Raise();
}

void EventData::OnPointerUp(Engine::PointerEventData&) {
    PointerUp.Raise();
}

void EventData::OnUpdate() {
    Engine::Vector2 difference = _last - DataDelta;
    if (glm::dot(difference, difference) < 9.9999994e-11f) {
        DataDelta = Engine::Vector2(0.0f);
        DataNormal = Engine::Vector2(0.0f);
    }
    _last = DataDelta;
    if (Data().dragging) Holding.Raise();
}
