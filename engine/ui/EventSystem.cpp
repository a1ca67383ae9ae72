/*
 * Queues pointer reports and turns them into down, move, drag, click and up calls on components.
 * OnFrame hands each queued event to Down, Move or Up, which share one PointerState per pointer
 * id: Down finds what was hit and remembers who may take the click and the drag, Move starts and
 * feeds the drag, and Up finishes both and clears the press. Exceptions from handlers and the
 * world picker are caught and logged, so a press is still cleaned up when one throws.
 */
#include "engine/ui/EventSystem.h"

#include "engine/physics/Physics.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/PointerTargets.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RuntimeLocal.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace Engine {

namespace {

// One of the three interfaces is enough, so an object with only an end-drag handler can still take
// the drag and keep it from a parent.
bool HandlesDrags(Component& component) {
    return ComponentCast::To<IBeginDragHandler>(&component) || ComponentCast::To<IDragHandler>(&component) ||
           ComponentCast::To<IEndDragHandler>(&component);
}

bool IsRaycastTarget(const SceneObject& object) {
    for (const auto& component : object.Components()) {
        if (!component->IsActiveAndEnabled()) continue;
        if (auto* graphic = ComponentCast::To<Graphic>(component.get())) {
            if (graphic->raycastTarget) return true;
        } else if (PointerTargets::IsPointerHandler(*component)) {
            return true;
        }
    }
    return false;
}

bool HasLive(const SceneObject& object, bool (*accepts)(Component&)) {
    for (const auto& component : object.Components()) {
        if (component->IsActiveAndEnabled() && accepts(*component)) return true;
    }
    return false;
}

template <class Handler>
bool IsHandler(Component& component) {
    return ComponentCast::To<Handler>(&component) != nullptr;
}

/// The first object from `from` up through its parents with a live component that accepts.
SceneObject* FindUp(SceneObject* from, bool (*accepts)(Component&)) {
    for (SceneObject* object = from; object; object = object->Parent()) {
        if (HasLive(*object, accepts)) return object;
    }
    return nullptr;
}

/// Calls every live Handler on the object. A handler may disable, deactivate or destroy what the
/// others are on, so each is checked again just before its turn.
template <class Handler, class Call>
void Deliver(SceneObject& object, const char* event, Call&& call) {
    // Collected before the first call because a handler may add or remove components, which would
    // upset a loop over the object's own list. The object is not touched after this, so a handler
    // may also destroy it.
    std::vector<Ref<Component>> handlers;
    for (const auto& component : object.Components()) {
        if (component->IsActiveAndEnabled() && ComponentCast::To<Handler>(component.get())) {
            handlers.emplace_back(component.get());
        }
    }
    for (const Ref<Component>& ref : handlers) {
        Component* component = ref.Get();
        if (!component || !component->IsActiveAndEnabled()) continue;
        try {
            call(*ComponentCast::To<Handler>(component));
        } catch (const std::exception& error) {
            Log::Error(std::string("EventSystem: ") + event + " of " + component->TypeName() + " on '" +
                       component->Name() + "' failed: " + error.what());
        } catch (...) {
            Log::Error(std::string("EventSystem: ") + event + " of " + component->TypeName() + " on '" +
                       component->Name() + "' failed.");
        }
    }
}

/// Delivers to the first object up from `from` that handles the event; returns that object.
template <class Handler, class Call>
Ref<SceneObject> Execute(SceneObject* from, const char* event, Call&& call) {
    Ref<SceneObject> target = FindUp(from, &IsHandler<Handler>);
    if (target) Deliver<Handler>(*target, event, call);
    return target;
}

/// Keeps the last hit of a pre-order walk, which is the topmost: later siblings and children are
/// drawn after what they cover.
void FindTopmost(SceneObject& object, bool isCanvasRoot, Vector2 point, SceneObject*& top) {
    if (!object.ActiveInHierarchy()) return;
    if (!isCanvasRoot && object.GetComponent<Canvas>()) return; // a layer of its own, sorted separately
    auto* rect = ComponentCast::To<RectTransform>(&object.GetTransform());
    if (!rect) return; // the chain to the canvas breaks here: nothing below has a screen rectangle
    // A miss does not end the descent: a child may reach outside its parent's rectangle and is
    // tested on its own. A later hit overwrites an earlier one, so the walk must not stop at the
    // first.
    if (IsRaycastTarget(object) && rect->ScreenRect().Contains(point)) top = &object;
    for (const auto& child : object.Children())
        FindTopmost(*child, false, point, top);
}

bool IsFinite(Vector2 point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

} // namespace

// By default a press that no element takes goes to the first collider under the main camera's ray.
EventSystem::EventSystem(Runtime& runtime)
    : _runtime(runtime), _worldPicker([](Vector2 point) { return Physics::PickFromScreen(point); }),
      _targets(std::make_unique<PointerTargets>()) {}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::Current() {
    return RuntimeLocal<EventSystem, FramePhase::Input>::Get();
}

void EventSystem::PointerDown(int pointerId, Vector2 screenPoint) {
    Queue(Action::Down, pointerId, screenPoint, "PointerDown");
}
void EventSystem::PointerMove(int pointerId, Vector2 screenPoint) {
    Queue(Action::Move, pointerId, screenPoint, "PointerMove");
}
void EventSystem::PointerUp(int pointerId, Vector2 screenPoint) {
    Queue(Action::Up, pointerId, screenPoint, "PointerUp");
}

void EventSystem::Queue(Action action, int pointerId, Vector2 point, const char* what) {
    if (!IsFinite(point)) {
        Log::Warning(std::string("EventSystem: ") + what + " of pointer " + std::to_string(pointerId) +
                     " at a point that is not finite is ignored.");
        return;
    }
    InputRecorder::Pointer(action == Action::Down   ? RecordedInput::Kind::Down
                           : action == Action::Move ? RecordedInput::Kind::Move
                                                    : RecordedInput::Kind::Up,
                           pointerId, point);
    _queue.push_back(QueuedEvent{action, pointerId, point});
}

void EventSystem::SetWorldPicker(WorldPicker picker, const Object* owner) {
    _worldPicker = std::move(picker);
    _pickerBound = owner != nullptr;
    _pickerOwner = owner ? owner->Handle() : ObjectHandle{};
}

void EventSystem::SetDragThreshold(float pixels) {
    // NaN and infinity leave the threshold as it was, while -5 becomes 0. At 0 the first move
    // after a press starts a drag even if the point has not changed, as a distance of 0 reaches
    // it.
    _dragThreshold = std::isfinite(pixels) ? std::max(0.0f, pixels) : _dragThreshold;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : &it->second.data;
}

SceneObject* EventSystem::RaycastUI(Vector2 screenPoint) const {
    return _targets->Topmost(_runtime.ActiveScene(), screenPoint);
}

SceneObject* EventSystem::RaycastUIByWalk(Vector2 screenPoint) const {
    std::vector<Canvas*> canvases = _runtime.ActiveScene().FindAll<Canvas>();
    std::erase_if(canvases, [](Canvas* canvas) { return !canvas->IsActiveAndEnabled(); });
    // Stable, so canvases of equal order stay in the order FindAll gave them, and the last one
    // with a hit wins. With orders 0, 5, 0 for canvases A, B, C the walk goes A, C, B.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    SceneObject* top = nullptr;
    for (Canvas* canvas : canvases)
        FindTopmost(canvas->GetSceneObject(), true, screenPoint, top);
    return top;
}

SceneObject* EventSystem::PickWorld(Vector2 point) {
    if (!_worldPicker) return nullptr;
    // An owned picker may hold a pointer to its owner, so the owner must resolve before the call;
    // a picker without an owner skips this check.
    if (_pickerBound && !ObjectRegistry::Resolve(_pickerOwner)) return nullptr;
    try {
        return _worldPicker(point);
    } catch (const std::exception& error) {
        Log::Error(std::string("EventSystem: the world picker failed: ") + error.what());
    } catch (...) {
        Log::Error("EventSystem: the world picker failed.");
    }
    return nullptr;
}

void EventSystem::OnFrame() {
    std::vector<QueuedEvent> events;
    // The queue is emptied before anything is delivered: a handler that reports input appends to
    // the fresh queue, which neither disturbs this loop nor is read until the next call.
    events.swap(_queue);
    for (const QueuedEvent& event : events) {
        // Makes the record on the pointer's first event. The reference holds through the
        // deliveries, because a map does not move its nodes when others are added.
        PointerState& state = _pointers[event.pointerId];
        state.data.pointerId = event.pointerId;
        switch (event.action) {
        case Action::Down:
            Down(state, event.point);
            break;
        case Action::Move:
            Move(state, event.point);
            break;
        case Action::Up:
            Up(state, event.point);
            break;
        }
    }
}

void EventSystem::MoveTo(PointerState& state, Vector2 point) {
    // The first report has no earlier point, so its delta is zero. After that, (100, 100) to (103,
    // 104) gives (3, 4); the old position must be read before it is overwritten.
    state.data.delta = state.seen ? point - state.data.position : Vector2(0.0f);
    state.data.position = point;
    state.seen = true;
}

void EventSystem::Down(PointerState& state, Vector2 point) {
    PointerEventData& data = state.data;
    if (data.isDown) {
        // A lost release (the platform missed it): finish that press where the pointer was last.
        Log::Warning("EventSystem: pointer " + std::to_string(data.pointerId) +
                     " went down again without a release; its previous press ends first, without a click.");
        data.eligibleForClick = false; // where it really went up is unknown
        Up(state, data.position);
    }
    MoveTo(state, point);
    // A press is not a movement: the jump from where this pointer was last seen (a finger id the
    // platform reuses, a mouse that moved unpressed) must not reach the handlers as one.
    data.delta = Vector2(0.0f);
    data.pressPosition = point;
    data.isDown = true;
    data.dragging = false;
    data.eligibleForClick = true;
    data.pressed = nullptr;
    data.dragged = nullptr;
    state.dragTaken = false;

    SceneObject* hit = RaycastUI(point);
    // Stays true even if the picker then finds nothing. Up asks the world picker about the release
    // only when this is set.
    state.pressedWorld = hit == nullptr;
    if (!hit)
        hit = PickWorld(point);
    else if (!CanvasGroup::TakesInputAt(*hit))
        hit = nullptr; // stays on the screen, reaches no one
    state.pressHit = hit;

    Ref<SceneObject> downTaker = Execute<IPointerDownHandler>(
        hit, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // The handlers may have changed the hierarchy; look the others up afresh.
    hit = state.pressHit.Get();
    // Both are chosen at the press and kept, so moving over other elements does not change who may
    // be clicked or dragged. They may be different objects, such as a button inside a scrolling
    // list.
    state.clickTarget = FindUp(hit, &IsHandler<IPointerClickHandler>);
    state.dragCandidate = FindUp(hit, &HandlesDrags);
    // The object that took the down event comes first; without one, or if its handler destroyed
    // it, the click target stands in.
    data.pressed = downTaker ? downTaker : state.clickTarget;
}

void EventSystem::Move(PointerState& state, Vector2 point) {
    PointerEventData& data = state.data;
    MoveTo(state, point);
    if (!data.isDown) return;
    // Measured from the press position, not from the last move, so slow movement adds up. With the
    // threshold at 10, a press at (100, 100) and a move to (106, 108) gives a distance of exactly
    // 10 and starts the drag.
    if (!data.dragging && glm::distance(point, data.pressPosition) >= _dragThreshold) {
        // Set even when nobody takes the drag, so the candidate is tried once per press; the click
        // then stays possible.
        data.dragging = true;
        SceneObject* candidate = state.dragCandidate.Get();
        if (candidate && HasLive(*candidate, &HandlesDrags)) {
            state.dragTaken = true;
            data.eligibleForClick = false;
            data.dragged = candidate;
            Deliver<IBeginDragHandler>(*candidate, "OnBeginDrag",
                                       [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        }
    }
    // Also reached on the move that began the drag, so OnBeginDrag is followed by OnDrag at once,
    // unless its handler destroyed the target.
    if (state.dragTaken) {
        if (SceneObject* target = data.dragged.Get()) {
            Deliver<IDragHandler>(*target, "OnDrag", [&](IDragHandler& h) { h.OnDrag(data); });
        }
    }
}

void EventSystem::Up(PointerState& state, Vector2 point) {
    PointerEventData& data = state.data;
    MoveTo(state, point);
    if (!data.isDown) {
        Log::Warning("EventSystem: pointer " + std::to_string(data.pointerId) +
                     " was released without a press; the release is ignored.");
        return;
    }
    Execute<IPointerUpHandler>(state.pressHit.Get(), "OnPointerUp",
                               [&](IPointerUpHandler& h) { h.OnPointerUp(data); });

    // Read after OnPointerUp, whose handlers may have destroyed the target.
    SceneObject* clickTarget = state.clickTarget.Get();
    if (data.eligibleForClick && clickTarget) {
        SceneObject* releaseHit = RaycastUI(point);
        // A press that began on a screen element is not matched against the world, so releasing it
        // off every element is no click.
        if (!releaseHit && state.pressedWorld) releaseHit = PickWorld(point);
        // The click handlers are compared, not the hits: pressing a button's label and releasing
        // on its icon both lead up to the button and count as a click.
        if (FindUp(releaseHit, &IsHandler<IPointerClickHandler>) == clickTarget) {
            Deliver<IPointerClickHandler>(*clickTarget, "OnPointerClick",
                                          [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        }
    }
    if (state.dragTaken) {
        if (SceneObject* target = data.dragged.Get()) {
            Deliver<IEndDragHandler>(*target, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        }
    }

    // Cleared only now, since the handlers above are given this record and the code above still
    // reads it. The position and the seen flag stay, so the next move of a lifted pointer still
    // has a delta.
    data.isDown = false;
    data.dragging = false;
    data.eligibleForClick = false;
    data.pressed = nullptr;
    data.dragged = nullptr;
    state.dragTaken = false;
    state.pressedWorld = false;
    state.pressHit = nullptr;
    state.clickTarget = nullptr;
    state.dragCandidate = nullptr;
}

} // namespace Engine
