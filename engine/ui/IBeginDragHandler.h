#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

/// Components implement this to receive the event; disabled components and ones on inactive
/// objects do not.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    /// When a pointer pressed on the element first moves past the drag threshold.
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

} // namespace Engine
