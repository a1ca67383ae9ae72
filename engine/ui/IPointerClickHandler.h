#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

/// Components implement this to receive the event; disabled components and ones on inactive
/// objects do not.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// When a press and its release are both on the element and no drag took the pointer meanwhile.
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

} // namespace Engine
