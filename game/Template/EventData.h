#pragma once
// A drag area: turns the pointer events on one screen element into a per-frame drag reading
// (DataDelta, DataNormal) and the events PointerDown, PointerUp and Holding. Readers find it
// through McThis, the instance created last.
//
// The reading is the movement of the drag events that reached this area since its previous
// update (several in one frame add up), in reference pixels of the canvas times Speed, so a drag
// moves the same share of the screen on every phone. It is stale, and reads as zero, once an
// update finds that no event has reached the area since the update before: a steady drag whose
// events repeat the same movement keeps every one of them.
//
// Several fingers: the area belongs to the finger that pressed it first until that finger lifts.
// Presses, moves and releases of other fingers in the meantime are not this area's: a second
// finger tapping during a stroke neither ends the stroke nor adds its movement to it.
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
    /// Raised every frame while a drag that began on this area is in progress.
    Engine::Event<> Holding;

    static void Describe(Engine::TypeBuilder<EventData>& type);

    /// This area's own copy of the last pointer-down or drag event it received; before any, a
    /// record that reports no drag. Its drag flag clears with the release of that press (or when
    /// the area is hidden), so a press that began on another element never reads as a drag here.
    const Engine::PointerEventData& Data() const { return _data; }

    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    static Engine::Vector2 Normalized(Engine::Vector2 vector);
    void Keep(const Engine::PointerEventData& eventData);

    Engine::PointerEventData _data;
    /// Movement of the events received since the previous update, in reference pixels.
    Engine::Vector2 _movement{0.0f};
    /// An event has reached the area since the previous update.
    bool _fresh = false;
    /// The pointer whose press the area follows; NoPointer while none is down on it.
    static constexpr int NoPointer = -1;
    int _owner = NoPointer;
};
