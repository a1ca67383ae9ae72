#pragma once
// A pose and lens the real camera can take: its object's world position and rotation, and a field
// of view. A CameraBrain puts its camera on the most recently activated virtual camera.
#include "engine/core/Component.h"

#include <cstdint>

namespace Engine {

template <class T>
class TypeBuilder;

class VirtualCamera : public Component {
public:
    /// Content authors "fieldOfView" (vertical, degrees; the camera keeps it within [1, 179]).
    float fieldOfView = 60.0f;

    static void Describe(TypeBuilder<VirtualCamera>& type);
    ~VirtualCamera() override;

    /// Grows each time a virtual camera becomes enabled on an active object; 0 while this one is not.
    uint64_t ActivationOrder() const { return _activationOrder; }

    /// The most recently activated virtual camera that is still enabled on an active object of the
    /// running scene; null when there is none.
    static VirtualCamera* MostRecent();

protected:
    // Subclasses that override these must call them: they keep the list of virtual cameras.
    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t _activationOrder = 0;
};

} // namespace Engine
