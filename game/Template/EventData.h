#pragma once
// A drag area: turns the pointer events on one screen element into a per-frame drag reading
// (DataDelta, DataNormal) and the events PointerDown, PointerUp and Holding. Readers find it
// through McThis, the instance created last. A reading that no new event has changed since the
// previous frame is stale and reads as zero.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/PointerEventData.h"

class EventData : public Engine::Component,
                  public Engine::IDragHandler,
                  public Engine::IPointerDownHandler,
                  public Engine::IPointerUpHandler {
public:
    static Engine::Ref<EventData> McThis;

    Engine::Vector2 DataDelta{0.0f};
    Engine::Vector2 DataNormal{0.0f};
    float Speed = 0.2f;

    Engine::Event<> PointerDown;
    Engine::Event<> PointerUp;
    Engine::Event<> Holding;

    static void Describe(Engine::TypeBuilder<EventData>& type);

    /// The record of the last pointer-down or drag event received: the event system's live record
    /// of that pointer, or, before any event, a record that reports no drag.
    const Engine::PointerEventData& Data() const;

    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    static Engine::Vector2 Normalized(Engine::Vector2 vector);

    Engine::Vector2 _last{0.0f};
    bool _hasPointer = false;
    int _pointerId = 0;
    Engine::PointerEventData _detached;
};
