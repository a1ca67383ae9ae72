#pragma once
// The spray can the player steers while painting. It hangs below a rig (its parent) and moves in
// the rig's local X-Y plane, within its limits, by the drag input's per-frame delta; a touch turns
// the spray on (stroke painter and particles), a release turns it off. While a drag holds it on
// its left or right limit it reports its local X every frame, and RotateAroundTarget turns the rig
// about the chair by a pending yaw that builds up frame by frame.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <utility>

namespace Engine {
class ParticleSystem;
class PaintSphere;
class StrokePainter;
} // namespace Engine

namespace Velmora::Presenter {

class Spraycan : public Engine::Component {
public:
    // Authored.
    /// Distance moved per unit of drag delta.
    float speed = 0.01f;
    /// Allowed range (lower, upper) of the can's local X and local Y.
    std::pair<float, float> positionThresholdX{-1.0f, 1.0f};
    std::pair<float, float> positionThresholdY{-1.0f, 1.0f};

    /// Raised every frame of a drag in which the can's local X is on or beyond an X limit; carries
    /// that local X.
    Engine::Event<float> PositionXThresholdReached;

    static void Describe(Engine::TypeBuilder<Spraycan>& type);

    /// The chair, about which the rig turns.
    void Init(Engine::Transform& target);
    /// The colour of the brush and of the spray particles.
    void SetColor(const Engine::Color& color);
    /// One frame's turn of the rig about the chair for the can's local X at a limit.
    void RotateAroundTarget(float offset);

    /// The rig's pending yaw in degrees: requested but not yet carried out.
    float PendingYaw() const { return _deltaY; }
    Engine::Transform* Target() const { return _target.Get(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void PerformMovement();
    void HandlePositionThreshold();
    void ActivateSpray();
    void DeactivateSpray();
    /// The rotation towards target: pitch eased the shortest way by the damping, the target yaw, no roll.
    static Engine::Quaternion GetRotation(const Engine::Vector3& current, const Engine::Vector3& target);
    static bool IsDragging();

    float _deltaY = 0.0f;
    Engine::Ref<Engine::Transform> _transform;
    Engine::Ref<Engine::StrokePainter> _strokePainter;
    Engine::Ref<Engine::Transform> _target;
    Engine::Ref<Engine::PaintSphere> _paintSphere;
    Engine::Ref<Engine::ParticleSystem> _vfx;
    float _previousSideSign = 1.0f;
    bool _warnedNoRig = false;
};

} // namespace Velmora::Presenter
