/*
 * Moves a real camera to the pose and lens of the most recent virtual camera, cutting or blending
 * when that one changes. OnEnable hooks Follow into the frame's view phase, and StopHook takes it
 * out again. Follow compares the current target with the one it was on, records a starting pose
 * when they differ, and then writes one pose per call. The blend state lives between calls, so its
 * progress depends on the delta time passed in.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

#include <cmath>

namespace Engine {

namespace {
TypeRegistration<CameraBrain, Component> registration;

// Flat at both ends, so a blend starts and stops gently: 0.25 gives about 0.156, and 0.5 gives
// 0.5.
float EaseInOut(float t) {
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

void CameraBrain::Describe(TypeBuilder<CameraBrain>& type) {
    type.Field("blendTime", &CameraBrain::blendTime).Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

CameraBrain::~CameraBrain() {
    StopHook();
}

Camera* CameraBrain::DrivenCamera() const {
    return IsAttached() ? GetComponent<Camera>() : nullptr;
}

void CameraBrain::OnEnable() {
    // A hook in the view phase runs after every late update, so virtual cameras moved by follow
    // scripts are read where they ended up this frame, whatever the scripts' execution order.
    StopHook();
    _live.Reset();
    _followed = false;
    _blending = false;
    if (Runtime* runtime = Runtime::Current()) {
        // The hook captures a Ref instead of a bare pointer and checks it on each run before using
        // the brain.
        Ref<CameraBrain> self(this);
        _hookRuntime = runtime;
        _hookId = runtime->AddFrameHook(FramePhase::View, [self] {
            if (CameraBrain* brain = self.Get()) {
                brain->Follow(brain->ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime());
            }
        });
    }
}

void CameraBrain::OnDisable() {
    StopHook();
}

void CameraBrain::StopHook() {
    // The stored runtime is used only while it is still the current one; otherwise it may be gone,
    // and the id would mean nothing to another runtime.
    if (_hookId != 0 && Runtime::Current() == _hookRuntime && _hookRuntime)
        _hookRuntime->RemoveFrameHook(_hookId);
    _hookId = 0;
    _hookRuntime = nullptr;
}

void CameraBrain::Follow(float deltaTime) {
    Camera* camera = DrivenCamera();
    if (!camera) {
        if (!_warnedNoCamera) Log::Warning("CameraBrain: '" + Name() + "' has no Camera to drive.");
        _warnedNoCamera = true;
        return;
    }
    VirtualCamera* target = VirtualCamera::MostRecent();
    if (!target) {
        // Forgetting the target makes the next one count as a change, even if it is the same
        // camera. _followed stays set, so that change blends from where the camera was left.
        _live.Reset();
        _blending = false;
        return;
    }
    Transform& cameraTransform = camera->GetTransform();
    if (_live.Get() != target) {
        float duration = std::isfinite(blendTime) ? std::max(0.0f, blendTime) : 0.0f;
        _live = Ref<VirtualCamera>(target);
        _blending = _followed && duration > 0.0f;
        _blendElapsed = 0.0f;
        _blendDuration = duration;
        // The start is the camera's own pose, not the former target's, so an interrupted blend
        // doesn't jump.
        _fromPosition = cameraTransform.Position();
        _fromRotation = cameraTransform.Rotation();
        _fromFieldOfView = camera->FieldOfView();
        _followed = true;
    }

    const Transform& targetTransform = target->GetTransform();
    Vector3 position = targetTransform.Position();
    Quaternion rotation = targetTransform.Rotation();
    // Clamped here rather than by the camera, which would warn about it every frame.
    float fieldOfView = std::isfinite(target->fieldOfView) ? Mathf::Clamp(target->fieldOfView, 1.0f, 179.0f)
                                                           : camera->FieldOfView();
    if (_blending) {
        // The frame that sees the switch already counts: the switch happened during it.
        _blendElapsed += std::isfinite(deltaTime) ? std::max(0.0f, deltaTime) : 0.0f;
        if (_blendElapsed < _blendDuration) {
            // Being below the duration also means the duration isn't 0. With a blend time of 0.5
            // and steps of 0.1, the first call gives 0.2, eased to 0.104.
            float t = EaseInOut(_blendElapsed / _blendDuration);
            // The target's pose is read anew on each call, so a blend towards a moving target
            // still ends on it.
            position = _fromPosition + (position - _fromPosition) * t;
            rotation = Rotation::Slerp(_fromRotation, rotation, t);
            fieldOfView = Mathf::LerpUnclamped(_fromFieldOfView, fieldOfView, t);
        } else {
            _blending = false; // lands exactly on the target below
        }
    }
    cameraTransform.SetPositionAndRotation(position, rotation);
    if (camera->FieldOfView() != fieldOfView) camera->SetFieldOfView(fieldOfView);
}

} // namespace Engine
