#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

/// Components implement this to receive the event; disabled components and ones on inactive
/// objects do not.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    /// When a pointer goes down over the element or, for a press that no element takes, over the scene
    /// object.
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

} // namespace Engine
