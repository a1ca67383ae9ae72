#pragma once
// Marks where a customer sits on a chair; the chair finds the first one below it on creation.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace Velmora::Component {

class SeatPoint : public Engine::Component {
public:
    /// The seat's own transform.
    Engine::Transform& Transform() const { return GetTransform(); }
};

} // namespace Velmora::Component
