/*
 * Holds the orbit arithmetic shared by the camera states. RotateAroundTarget turns a sideways push
 * into a target yaw, and TurnAround swings the active virtual camera about the provided chair
 * until it has that yaw. Chair and configuration are looked up anew on each call, so no state
 * keeps a pointer to them.
 */
#include "Velmora/Systems/CameraState.h"

#include "Template/EventData.h"
#include "Velmora/Model/MiscConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Systems/BuildingUnitProvider.h"

#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/time/Time.h"

namespace Velmora::Systems {

CameraState::CameraState(CameraStateMachine& stateMachine)
    : _stateMachine(&stateMachine), _previousSideSign(1.0f) {}

CameraState::~CameraState() = default;

Engine::Transform* CameraState::ActiveCamera() const {
    return _stateMachine->ActiveVirtualCamera().Get();
}

bool CameraState::ChairPosition(Engine::Vector3& position) {
    Presenter::BuildingUnit* unit = BuildingUnitProvider::ProvidedUnit().Get();
    if (!unit) return false;
    position = unit->GetTransform().Position();
    return true;
}

// The fallback record is static because the result is a reference that must outlive the call.
const Model::MiscConfigData& CameraState::MiscConfig() {
    static const Model::MiscConfigData defaults;
    const auto* asset = Model::ConfigDataSO<Model::MiscConfigData>::Instance();
    return asset ? asset->Data() : defaults;
}

bool CameraState::IsDragging(const EventData* area) {
    return area && area->Data().dragging;
}

void CameraState::RotateAroundTarget(float offset) {
    Engine::Transform* camera = ActiveCamera();
    Engine::Vector3 pivot;
    if (!camera || !ChairPosition(pivot)) return;
    const Model::MiscConfigData& config = MiscConfig();

    // An offset of 0 counts as the positive side. Clearing the pending yaw on a change of side
    // keeps the remainder of the old push from turning the camera against the new one.
    float sign = offset >= 0.0f ? 1.0f : -1.0f;
    if (_previousSideSign != sign) {
        _previousSideSign = sign;
        _deltaY = 0.0f;
    }

    Engine::Vector3 angles = camera->EulerAngles();
    float yaw = angles.y;
    float targetYaw;
    if (IsDragging(EventData::McThis.Get())) {
        // With yaw 350, a pending yaw of -10 and a frame of 0.02 s the step is -0.1. An offset of
        // 3 then leaves -10 - 3 + 0.1 = -12.9 pending. After a change of side the pending yaw is
        // 0, so the first dragging frame only stores the push.
        float step = Engine::Mathf::Lerp(yaw, yaw + _deltaY, 0.5f * Engine::Time::DeltaTime()) - yaw;
        _deltaY = _deltaY - offset - step; // the raw push: the sensitivity is not applied here
        targetYaw = yaw + step;
    } else {
        targetYaw = yaw - config.cameraInputSensivity * offset;
    }
    TurnAround(*camera, pivot, angles, targetYaw);
}

// Only the yaw of the computed rotation is used. For a camera at 359.5 and a target of 360.5 the
// rotation reads back as 0.5, so the angle is -359, which ends in the same place as a turn of 1.
void CameraState::TurnAround(Engine::Transform& camera, const Engine::Vector3& pivot,
                             const Engine::Vector3& anglesAtStart, float targetYaw) const {
    Engine::Quaternion rotation =
        GetRotation(camera.EulerAngles(), Engine::Vector3(anglesAtStart.x, targetYaw, anglesAtStart.z));
    // Both yaws lie in [0, 360): across 0 the difference is a whole turn off the small step, which
    // is the same rotation.
    float angle = Engine::Rotation::ToEuler(rotation).y - camera.EulerAngles().y;
    camera.RotateAround(pivot, Engine::Vectors::Up, angle);
}

// Damping 5 and a frame of 0.02 s give a fraction of 0.1, so a pitch of 350 heading for 10 goes
// the short way through 0 and reaches 352.
Engine::Quaternion CameraState::GetRotation(const Engine::Vector3& currentRotation,
                                            const Engine::Vector3& targetRotation) const {
    float fraction = Engine::Mathf::Clamp01(MiscConfig().cameraRotationDamping * Engine::Time::DeltaTime());
    float pitch = Engine::Mathf::LerpAngle(currentRotation.x, targetRotation.x, fraction);
    return Engine::Rotation::Euler(pitch, targetRotation.y, 0.0f);
}

// The clamp makes a long frame land on the target instead of beyond it: damping 4 over 0.5 s gives
// 2, cut to 1.
float CameraState::GetLearpedAngle(float current, float target, float damping) const {
    return Engine::Mathf::LerpAngle(current, target,
                                    Engine::Mathf::Clamp01(Engine::Time::DeltaTime() * damping));
}

} // namespace Velmora::Systems
