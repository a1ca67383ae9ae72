#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

/// Components implement this to receive the event; disabled components and ones on inactive
/// objects do not.
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    /// When the pointer whose drag the element took is released.
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

} // namespace Engine
