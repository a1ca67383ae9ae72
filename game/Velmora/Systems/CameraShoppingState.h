#pragma once
// The view of the shopping stage: dragging on the camera drag area orbits it around the chair,
// smoothed through a pending yaw of its own that a release clears.
#include "Velmora/Systems/CameraState.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Velmora::Presenter {
class CameraControlEventData;
}

namespace Velmora::Systems {

class CameraShoppingState : public CameraState {
public:
    explicit CameraShoppingState(CameraStateMachine& stateMachine);
    /// Takes its drag handlers off the drag area, if that still exists.
    ~CameraShoppingState() override;

    /// Activates the Shopping camera, then listens to the camera drag area for good: Holding
    /// rotates by its horizontal delta, PointerUp clears this state's own pending yaw.
    void Begin() override;
    /// Goes on to CameraPaintingState.
    void StartNextState() override;

    /// One frame of the shop drag: while the camera drag area drags, sensitivity * offset is added
    /// to the pending yaw and the camera turns by min(1, 0.5 dt) of what is pending; otherwise it
    /// turns at once by -sensitivity * offset.
    void Rotate(float offset);

    /// The shop drag's pending yaw; the inherited one (DeltaY) belongs to RotateAroundTarget.
    float ShoppingDeltaY() const { return _deltaY; }

private:
    struct Attachment {
        Engine::Ref<Presenter::CameraControlEventData> area;
        Engine::Subscription holding;
        Engine::Subscription pointerUp;
    };

    // Hides CameraState::_deltaY on purpose: the two orbits keep separate pending yaws.
    float _deltaY = 0.0f;
    std::vector<Attachment> _attachments;
};

} // namespace Velmora::Systems
