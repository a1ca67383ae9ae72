#pragma once
// A camera that follows a target in every physics step, in the way TypeCam picks: a smoothed chase
// from behind and above, a smoothed approach to a fixed offset, or a straight move and turn onto
// the target's own pose. Level scripts choose the mode and the target; the level's loss (or
// SetStop) can drop the target, and its win plays an optional particle effect.
#include "Template/TypeCam.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/particles/ParticleSystem.h"

class CamFollower : public Engine::Component {
public:
    /// The instance created last.
    static Engine::Ref<CamFollower> Instance;

    ::TypeCam _typeCam = ::TypeCam::NotWork;
    Engine::Ref<Engine::Transform> Target;
    float _distance = 2.0f;
    float _height = 2.0f;
    float _heightDamping = 2.0f;
    float _rotationDamping = 0.6f;
    float _speedVector = 0.0f;
    float _vectorX = 0.0f;
    float _vectorY = 10.0f;
    float _vectorZ = 10.0f;
    bool _vectorXFrom0 = false;
    bool _lookAtTarget = false;
    float _speedMovePoint = 0.0f;
    /// Degrees per second.
    float _speedRotatePoint = 0.0f;
    bool _dropTarget = false;
    Engine::Ref<Engine::ParticleSystem> _particleWin;
    /// Goal of the Vector mode, recomputed every step.
    Engine::Vector3 _temp{0.0f};

    static void Describe(Engine::TypeBuilder<CamFollower>& type);

    /// The TypeCam property (write only).
    void SetTypeCam(::TypeCam value) { _typeCam = value; }
    /// Forgets the target when _dropTarget is set.
    void SetStop();
    void OnLevelWin();
    void OnLevelLost();

    void MoveFollow();
    void MoveVector();
    void MovePoint();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
};
