#pragma once
// Routes pointer input to screen elements and, where the screen has nothing, to scene objects.
//
// One event system per runtime, made on first use (Current()) and freed with the runtime, so a
// scene needs no object for it and a scene load keeps pointer records and the world picker.
// The platform reports pointer input at any time; it is queued and delivered in the input phase
// of the next frame, before the updates, in the order it came.
//
// Hits. An element is hit when its object is active, its screen rectangle contains the point, and
// it has an enabled Graphic with raycastTarget or an enabled pointer handler component. Of the
// hit elements the topmost is taken: canvases by sort order (equal orders by scene order), within
// a canvas later siblings over earlier ones and children over their parents. Each event goes to
// the first object, from the topmost hit up through its parents, with a live handler for it; every
// live handler component on that object gets it, in component order.
//
// Presses. A press over any screen element stays on the screen, whether or not something there
// handles it; one over an element under a CanvasGroup that does not take input reaches nothing.
// A press over no element goes to the world picker's object (walking up its parents in the same
// way). Then, for that pointer:
//   - OnPointerDown at the press; OnPointerUp at the release, to the handler up from what the
//     press hit, wherever the release is;
//   - a click when the release is over the same click handler as the press and no drag took the
//     pointer (a release elsewhere is no click);
//   - once the pointer moves dragThreshold or more from the press position, `dragging` is set;
//     if a drag handler lies up from what the press hit, it takes the drag (ending the chance of
//     a click): OnBeginDrag, then OnDrag on that move and every later one, OnEndDrag at release.
// A release delivers OnPointerUp, then OnPointerClick, then OnEndDrag.
//
// Records. PointerEventData records live for the life of the runtime, one per pointer id (see
// PointerEventData.h). Pointers are independent: several fingers can press and drag at once.
//
// Inconsistent input is logged as a warning and survived: a press of a pointer that is already
// down first ends the earlier press (its up and end-drag, no click); a release of a pointer that
// is not down is ignored.
#include "engine/core/ObjectRegistry.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/ui/PointerEventData.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Engine {

class Object;
class PointerTargets;
class Runtime;
class SceneObject;

class EventSystem {
public:
    /// The scene object under a screen point, or null (the camera's ray cast).
    using WorldPicker = std::function<SceneObject*(Vector2 screenPoint)>;

    explicit EventSystem(Runtime& runtime);
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    ~EventSystem();

    /// The running runtime's event system, made on first use; null without a runtime.
    static EventSystem* Current();

    // Platform input, in reference pixels (see Canvas). Points that are not finite are ignored
    // with a warning.
    void PointerDown(int pointerId, Vector2 screenPoint);
    void PointerMove(int pointerId, Vector2 screenPoint);
    void PointerUp(int pointerId, Vector2 screenPoint);

    /// Replaces the picker (by default Physics::PickFromScreen); bound to owner (when given), so it is not
    /// called once owner is gone.
    void SetWorldPicker(WorldPicker picker, const Object* owner = nullptr);

    float DragThreshold() const { return _dragThreshold; }
    /// In reference pixels; negative values are taken as zero.
    void SetDragThreshold(float pixels);

    /// The topmost screen element under the point, or null; found through the screens' pointer
    /// targets (PointerTargets), kept until the hierarchy changes.
    SceneObject* RaycastUI(Vector2 screenPoint) const;
    /// The same answer by walking every canvas's hierarchy; the reference for tests and benchmarks.
    SceneObject* RaycastUIByWalk(Vector2 screenPoint) const;
    const PointerTargets& Targets() const { return *_targets; }
    /// The record of a pointer that has reported input; null for one that never has.
    const PointerEventData* Pointer(int pointerId) const;
    size_t QueuedCount() const { return _queue.size(); }

    /// Delivers what is queued; the runtime calls it in its input phase. Input reported while this
    /// runs waits for the next frame.
    void OnFrame();

private:
    enum class Action { Down, Move, Up };
    struct QueuedEvent {
        Action action;
        int pointerId;
        Vector2 point;
    };
    struct PointerState {
        PointerEventData data;
        bool seen = false;
        bool pressedWorld = false; // the press went to the world picker's object
        bool dragTaken = false;
        Ref<SceneObject> pressHit; // the topmost element (or picked object) under the press
        Ref<SceneObject> clickTarget;
        Ref<SceneObject> dragCandidate;
    };

    void Queue(Action action, int pointerId, Vector2 point, const char* what);
    void Down(PointerState& state, Vector2 point);
    void Move(PointerState& state, Vector2 point);
    void Up(PointerState& state, Vector2 point);
    void MoveTo(PointerState& state, Vector2 point);
    SceneObject* PickWorld(Vector2 point);

    Runtime& _runtime;
    std::vector<QueuedEvent> _queue;
    std::map<int, PointerState> _pointers; // nodes never move: handlers keep references to records
    WorldPicker _worldPicker;
    ObjectHandle _pickerOwner;
    bool _pickerBound = false;
    float _dragThreshold = 10.0f;
    std::unique_ptr<PointerTargets> _targets; // a cache, so filling it is allowed in const picks
};

} // namespace Engine
