#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

/// Components implement this to receive the event; disabled components and ones on inactive
/// objects do not.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// When the pointer that pressed the element is released, wherever that is.
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

} // namespace Engine
