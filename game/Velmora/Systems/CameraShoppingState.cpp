/*
 * Lets the player orbit the active camera around the chair by dragging. Begin switches the camera
 * and subscribes to the drag area; each Holding event then runs Rotate, which works out a target
 * yaw and leaves the turning to the base class's TurnAround.
 */
#include "Velmora/Systems/CameraShoppingState.h"

#include "Velmora/Model/MiscConfigData.h"
#include "Velmora/Presenter/CameraControlEventData.h"
#include "Velmora/Systems/CameraPaintingState.h"

#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

#include <memory>

namespace Velmora::Systems {

using Presenter::CameraControlEventData;

CameraShoppingState::CameraShoppingState(CameraStateMachine& stateMachine) : CameraState(stateMachine) {}

// The handlers capture this object, so they have to be gone before it is freed. An area that was
// destroyed earlier yields null here and is skipped.
CameraShoppingState::~CameraShoppingState() {
    for (Attachment& attachment : _attachments) {
        if (CameraControlEventData* area = attachment.area.Get()) {
            area->Holding.Unsubscribe(attachment.holding);
            area->PointerUp.Unsubscribe(attachment.pointerUp);
        }
    }
}

void CameraShoppingState::Begin() {
    _stateMachine->SwitchVirtualCameraTo(CameraStateMachine::Camera::Shopping);
    CameraControlEventData* area = CameraControlEventData::McThis.Get();
    if (!area) {
        Engine::Log::Warning(Engine::DottedTypeName(typeid(CameraShoppingState)) +
                             ": There is no camera drag area; the shopping camera does not orbit.");
        return;
    }
    Attachment attachment;
    attachment.area = area;
    // Reads the slot at each raise, as a drag area registered later would be read.
    attachment.holding = area->Holding.Subscribe([this] {
        if (CameraControlEventData* current = CameraControlEventData::McThis.Get())
            Rotate(current->DataDelta.x);
    });
    attachment.pointerUp = area->PointerUp.Subscribe([this] { _deltaY = 0.0f; });
    _attachments.push_back(std::move(attachment));
}

void CameraShoppingState::StartNextState() {
    _stateMachine->SetState(std::make_unique<CameraPaintingState>(*_stateMachine));
}

// Does nothing without an active camera or a chair. The camera is looked up on each call, so the
// turn applies to the virtual camera activated last.
void CameraShoppingState::Rotate(float offset) {
    Engine::Transform* camera = ActiveCamera();
    Engine::Vector3 pivot;
    if (!camera || !ChairPosition(pivot)) return;

    float s = MiscConfig().cameraInputSensivity * offset;
    Engine::Vector3 angles = camera->EulerAngles();
    float yaw = angles.y;
    float targetYaw;
    if (IsDragging(CameraControlEventData::McThis.Get())) {
        // With yaw 30, a pending yaw of 10 and a frame of 0.02 s the fraction is 0.01 and the step
        // 0.1. If s is 2, the pending yaw becomes 2 + 10 - 0.1 = 11.9 and the target yaw 30.1.
        float step = Engine::Mathf::Lerp(yaw, yaw + _deltaY, 0.5f * Engine::Time::DeltaTime()) - yaw;
        _deltaY = s + _deltaY - step;
        targetYaw = yaw + step;
    } else {
        targetYaw = yaw - s;
    }
    TurnAround(*camera, pivot, angles, targetYaw);
}

} // namespace Velmora::Systems
