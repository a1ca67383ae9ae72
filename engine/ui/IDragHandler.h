#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

/// Components implement this to receive the event; disabled components and ones on inactive
/// objects do not.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// On each move of a pointer whose drag the element took, also outside the element.
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

} // namespace Engine
