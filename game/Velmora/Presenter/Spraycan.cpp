/*
 * Moves the can with the drag input, switches its spray on and off, and turns its rig once the can
 * is held at a side limit. Pointer events from the shared EventData start and stop painter,
 * particles and sound, while OnUpdate reads the drag delta from the same object. The turn goes
 * through an event: the can only raises PositionXThresholdReached, and a subscriber has to call
 * RotateAroundTarget. Init must have supplied the target by then, or the call only warns.
 */
#include "Velmora/Presenter/Spraycan.h"

#include "Template/EventData.h"
#include "Velmora/Model/MiscConfigDataSO.h"
#include "Velmora/Systems/GameSounds.h"

#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/paint/PaintSphere.h"
#include "engine/paint/StrokePainter.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<Spraycan, Engine::Component> registration;
constexpr const char* TypeLabel = "Velmora.Presenter.Spraycan";

// Lower below the range, upper above it, else the value; unlike std::clamp it stays defined for
// an authored range whose ends are swapped.
float ClampToRange(float value, const std::pair<float, float>& range) {
    // With swapped ends (1, -1), a value of 0 gives 1 and a value of 2 gives -1.
    if (value < range.first) return range.first;
    if (value > range.second) return range.second;
    return value;
}

const Model::MiscConfigData& MiscData() {
    // The built-in defaults stand in while no configuration is loaded; being static, they outlive
    // the returned reference.
    static const Model::MiscConfigData defaults;
    auto* config = Model::ConfigDataSO<Model::MiscConfigData>::Instance();
    return config ? config->Data() : defaults;
}
} // namespace

void Spraycan::Describe(Engine::TypeBuilder<Spraycan>& type) {
    type.Field("speed", &Spraycan::speed)
        .Field("positionThresholdX", &Spraycan::positionThresholdX)
        .Field("positionThresholdY", &Spraycan::positionThresholdY);
}

void Spraycan::OnCreate() {
    _transform = &GetTransform();
    _strokePainter = GetComponentInChildren<Engine::StrokePainter>();
    _paintSphere = GetComponentInChildren<Engine::PaintSphere>();
    _vfx = GetComponentInChildren<Engine::ParticleSystem>();
    if (!_strokePainter || !_paintSphere || !_vfx) {
        Engine::Log::Warning(std::string(TypeLabel) + ": There is no one of the components.");
    }
}

void Spraycan::OnEnable() {
    if (EventData* input = EventData::McThis.Get()) {
        input->PointerDown.Subscribe(this, &Spraycan::ActivateSpray);
        input->PointerUp.Subscribe(this, &Spraycan::DeactivateSpray);
    }
}

void Spraycan::OnDisable() {
    // A disabled can no longer hears the release that would end the loop, so the sound is stopped
    // here.
    Engine::Audio::StopLoop(Systems::GameSounds::Spray);
    if (EventData* input = EventData::McThis.Get()) {
        input->PointerDown.Unsubscribe(this, &Spraycan::ActivateSpray);
        input->PointerUp.Unsubscribe(this, &Spraycan::DeactivateSpray);
    }
}

void Spraycan::OnStart() {
    // The drag area may have registered after this can was enabled: subscribe again, exactly once.
    OnDisable();
    OnEnable();
    // Puts the can into its released state, whatever the painter and particles were set to in the
    // scene.
    DeactivateSpray();
}

void Spraycan::OnUpdate() {
    PerformMovement();
    // Runs after the move, so it judges this frame's clamped position and not the last one.
    HandlePositionThreshold();
}

void Spraycan::Init(Engine::Transform& target) {
    _target = &target;
}

bool Spraycan::IsDragging() {
    EventData* input = EventData::McThis.Get();
    return input && input->Data().dragging;
}

void Spraycan::PerformMovement() {
    EventData* input = EventData::McThis.Get();
    Engine::Transform* self = _transform.Get();
    if (!input || !self) return;
    const Engine::Vector2 delta = input->DataDelta;
    Engine::Vector3 local = self->LocalPosition();
    // Each axis is clamped alone, so a can held at a side can still slide up and down. With speed
    // 0.01 and the default limits, x 0.8 and a delta of 40 give 1.2, which is held at 1.0.
    local.x = ClampToRange(local.x + speed * delta.x, positionThresholdX);
    local.y = ClampToRange(local.y + speed * delta.y, positionThresholdY);
    self->SetLocalPosition(local);
}

void Spraycan::HandlePositionThreshold() {
    Engine::Transform* self = _transform.Get();
    if (!self || !IsDragging()) return;
    const float x = self->LocalPosition().x;
    // The clamp returns the limit value itself, so a can pushed against a side compares equal and
    // is reported for as long as the drag lasts.
    if (x <= positionThresholdX.first || x >= positionThresholdX.second) PositionXThresholdReached.Raise(x);
}

void Spraycan::ActivateSpray() {
    if (auto* painter = _strokePainter.Get()) painter->SetEnabled(true);
    if (auto* vfx = _vfx.Get()) vfx->Play();
    Engine::Audio::StartLoop(Systems::GameSounds::Spray);
}

void Spraycan::DeactivateSpray() {
    if (auto* painter = _strokePainter.Get()) painter->SetEnabled(false);
    if (auto* vfx = _vfx.Get()) vfx->Stop();
    Engine::Audio::StopLoop(Systems::GameSounds::Spray);
}

void Spraycan::SetColor(const Engine::Color& color) {
    if (auto* vfx = _vfx.Get()) vfx->SetStartColor(color);
    if (auto* sphere = _paintSphere.Get()) sphere->SetColor(color);
}

void Spraycan::RotateAroundTarget(float offset) {
    Engine::Transform* self = _transform.Get();
    Engine::Transform* rig = self ? self->Parent() : nullptr;
    Engine::Transform* target = _target.Get();
    if (!rig || !target) {
        // Called every frame on a limit: say it once.
        if (!_warnedNoRig) {
            std::string message = TypeLabel;
            message += ": '";
            message += GetSceneObject().Path();
            message += rig ? "' has no target (Init was not called)" : "' hangs below no rig";
            message += "; it cannot turn about the chair.";
            Engine::Log::Warning(message);
            _warnedNoRig = true;
        }
        return;
    }
    const Engine::Vector3 euler = rig->EulerAngles();
    const float yaw = euler.y;
    const float side = offset >= 0.0f ? 1.0f : -1.0f;
    // Changing sides drops the yaw still pending, or the rig would go on turning the old way until
    // the new side had worked it off.
    if (side != _previousSideSign) {
        _previousSideSign = side;
        _deltaY = 0.0f;
    }
    float targetYaw;
    if (IsDragging()) {
        // The step is the part of the pending yaw carried out this frame: with -100 pending and a
        // frame of 0.02 s it is -100 * 0.01 = -1 degree.
        const float step = Engine::Mathf::Lerp(yaw, yaw + _deltaY, 0.5f * Engine::Time::DeltaTime()) - yaw;
        // Adds this frame's request, against the sign of the offset, and takes off what was just
        // carried out. At offset 1 the first frame steps 0 and leaves -1 pending; the next, at
        // 0.02 s, steps -0.01 and leaves -1.99. The turn thus starts softly and levels off near 1
        // degree a frame.
        _deltaY = _deltaY - offset - step;
        targetYaw = yaw + step;
    } else {
        // Outside a drag the turn is immediate and leaves the pending yaw as it is.
        targetYaw = yaw - MiscData().cameraInputSensivity * offset;
    }
    const Engine::Quaternion rotation = GetRotation(euler, {euler.x, targetYaw, euler.z});
    const float turned = Engine::Rotation::ToEuler(rotation).y;
    // Only the yaw difference is applied, so the rig circles the target at the same height. Should
    // the angle wrap by 360, the difference is off by a whole turn, which ends in the same place.
    rig->RotateAround(target->Position(), Engine::Vectors::Up, turned - yaw);
}

Engine::Quaternion Spraycan::GetRotation(const Engine::Vector3& current, const Engine::Vector3& target) {
    const float pitch = Engine::Mathf::LerpAngle(
        current.x, target.x, MiscData().cameraRotationDamping * Engine::Time::DeltaTime());
    return Engine::Rotation::Euler(pitch, target.y, 0.0f);
}

} // namespace Velmora::Presenter
