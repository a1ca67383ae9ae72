#pragma once
// Sits on the camera's object and, once a frame after every late update, puts that camera on the
// most recently activated virtual camera. When that changes it blends position, rotation and field
// of view over blendTime with ease in-out, from wherever the camera is at that moment (so a switch
// in the middle of a blend carries on smoothly); a blend time of 0 cuts. The first virtual camera
// it follows after being enabled is a cut. With no virtual camera active the camera stays put.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

namespace Engine {

template <class T>
class TypeBuilder;
class Camera;
class Runtime;
class VirtualCamera;

class CameraBrain : public Component {
public:
    /// Content authors "blendTime" (seconds; 0 cuts, negative counts as 0) and "ignoreTimeScale".
    float blendTime = 0.5f;
    /// Blends run in game time, so they pause with the game; set this to run them in real time.
    bool ignoreTimeScale = false;

    static void Describe(TypeBuilder<CameraBrain>& type);
    ~CameraBrain() override;

    /// The camera on this object, which the brain drives.
    Camera* DrivenCamera() const;
    /// The virtual camera the brain is on or blending to; null when none is active.
    VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blending; }

    /// One step of following, deltaTime seconds long; the brain calls it in the view phase.
    void Follow(float deltaTime);

protected:
    // Subclasses that override these must call them: they hook the brain into the frame.
    void OnEnable() override;
    void OnDisable() override;

private:
    void StopHook();

    int _hookId = 0;
    Runtime* _hookRuntime = nullptr; // only compared, to remove the hook from the runtime that has it
    Ref<VirtualCamera> _live;
    bool _followed = false;
    bool _blending = false;
    float _blendElapsed = 0.0f;
    float _blendDuration = 0.0f;
    Vector3 _fromPosition{0.0f};
    Quaternion _fromRotation = IdentityRotation();
    float _fromFieldOfView = 60.0f;
    bool _warnedNoCamera = false;
};

} // namespace Engine
