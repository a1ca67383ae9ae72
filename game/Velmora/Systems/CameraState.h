#pragma once
// A camera state: what the view does in one game stage. Every state can orbit the active virtual
// camera around the chair when the spray can is held against a side limit (RotateAroundTarget).
#include "Velmora/Systems/CameraStateMachine.h"

#include "engine/math/Vector.h"

class EventData;

namespace Velmora::Model {
struct MiscConfigData;
}

namespace Velmora::Systems {

class CameraState {
public:
    explicit CameraState(CameraStateMachine& stateMachine);
    virtual ~CameraState();
    CameraState(const CameraState&) = delete;
    CameraState& operator=(const CameraState&) = delete;

    /// Enters the state: activates its stage's virtual camera.
    virtual void Begin() = 0;
    /// Makes the successor state current on the same machine and begins it.
    virtual void StartNextState() = 0;

    /// One frame of the spray can's push: while the general drag area drags, the push is added to
    /// the pending yaw (negated) and the camera turns by min(1, 0.5 dt) of what is pending;
    /// otherwise it turns at once by -sensitivity * offset. A change of side clears the pending yaw.
    void RotateAroundTarget(float offset);
    /// (pitch eased towards the target's, the target's yaw, no roll).
    Engine::Quaternion GetRotation(const Engine::Vector3& currentRotation,
                                   const Engine::Vector3& targetRotation) const;
    float GetLearpedAngle(float current, float target, float damping) const;

    float DeltaY() const { return _deltaY; }
    float PreviousSideSign() const { return _previousSideSign; }

protected:
    /// The transform of the machine's active virtual camera, or null.
    Engine::Transform* ActiveCamera() const;
    /// The world position of the provided chair; false when there is no chair.
    static bool ChairPosition(Engine::Vector3& position);
    /// The miscellaneous configuration, or an unauthored record (after the asset's own error) when
    /// there is no asset, so the camera keeps working with the default tuning.
    static const Model::MiscConfigData& MiscConfig();
    static bool IsDragging(const EventData* area);
    /// Steps 4 to 6 of an orbit: turns camera about the world vertical through pivot so that its
    /// yaw becomes targetYaw, keeping its pitch, roll, height and distance.
    void TurnAround(Engine::Transform& camera, const Engine::Vector3& pivot,
                    const Engine::Vector3& anglesAtStart, float targetYaw) const;

    CameraStateMachine* _stateMachine;
    float _deltaY = 0.0f;
    float _previousSideSign = 1.0f;
};

} // namespace Velmora::Systems
