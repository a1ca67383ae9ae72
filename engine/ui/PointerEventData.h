#pragma once
// What the event system knows of one pointer (a finger, the mouse).
//
// There is one record per pointer id, kept by the event system for the life of the runtime, and
// the record handed to a handler is that record itself: a handler may keep a reference to it and
// read it later (a world object pressed at OnPointerDown can watch `dragging` or `isDown`). Its
// fields describe the pointer's latest event and change as further events arrive.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector.h"

namespace Engine {

struct PointerEventData {
    int pointerId = 0;
    /// Reference pixels (see Canvas), origin at the lower left, y up.
    Vector2 position{0.0f};
    /// Movement since this pointer's previous event; zero at a press and at its very first event.
    Vector2 delta{0.0f};
    /// Where the current, or last, press began.
    Vector2 pressPosition{0.0f};
    bool isDown = false;
    /// Set once the pointer has moved the drag threshold away from pressPosition while down;
    /// stays set through the events of the release and is cleared after them.
    bool dragging = false;
    /// A release now on the pressed element would click it; a drag taken by an element ends that.
    bool eligibleForClick = false;
    /// What took the press: the object that got OnPointerDown or, when none did, the one that
    /// handles clicks under it. Null when up, or when nothing took the press.
    Ref<SceneObject> pressed;
    /// The object that got OnBeginDrag and gets OnDrag until the release.
    Ref<SceneObject> dragged;
};

} // namespace Engine
