/*
 * Moves its own object after Target on physics steps, in the way _typeCam selects: trailing behind
 * the target's heading, easing to a fixed offset, or travelling to the target's own position and
 * rotation. OnStart subscribes to the LevelManager's win and loss events. A win plays the
 * particles; a loss clears Target if _dropTarget is set, and without a Target no mode runs.
 */
#include "Template/CamFollower.h"

#include "Template/LevelManager.h"

#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

#include <cmath>

Engine::Ref<CamFollower> CamFollower::Instance;

namespace {
Engine::TypeRegistration<CamFollower, Engine::Component> registration;
}

void CamFollower::Describe(Engine::TypeBuilder<CamFollower>& type) {
    type.Field("_typeCam", &CamFollower::_typeCam)
        .Field("Target", &CamFollower::Target)
        .Field("_distance", &CamFollower::_distance)
        .Field("_height", &CamFollower::_height)
        .Field("_heightDamping", &CamFollower::_heightDamping)
        .Field("_rotationDamping", &CamFollower::_rotationDamping)
        .Field("_speedVector", &CamFollower::_speedVector)
        .Field("_vectorX", &CamFollower::_vectorX)
        .Field("_vectorY", &CamFollower::_vectorY)
        .Field("_vectorZ", &CamFollower::_vectorZ)
        .Field("_vectorXFrom0", &CamFollower::_vectorXFrom0)
        .Field("_lookAtTarget", &CamFollower::_lookAtTarget)
        .Field("_speedMovePoint", &CamFollower::_speedMovePoint)
        .Field("_speedRotatePoint", &CamFollower::_speedRotatePoint)
        .Field("_dropTarget", &CamFollower::_dropTarget)
        .Field("_particleWin", &CamFollower::_particleWin)
        .Method("SetTypeCam", &CamFollower::SetTypeCam)
        .Method("SetStop", &CamFollower::SetStop)
        .Method("OnLevelWin", &CamFollower::OnLevelWin)
        .Method("OnLevelLost", &CamFollower::OnLevelLost);
}

void CamFollower::OnCreate() {
    // A later CamFollower takes over the reference from an earlier one.
    Instance = this;
}

void CamFollower::OnStart() {
    LevelManager* manager = LevelManager::Instance.Get();
    if (!manager) {
        Engine::Log::Warning(
            "CamFollower: There is no LevelManager in the scene; the camera ignores the level's "
            "win and loss.");
        return;
    }
    // Never removed: the handlers are bound to this component and die with it.
    manager->OnLevelWin.Subscribe(this, &CamFollower::OnLevelWin);
    manager->OnLevelLost.Subscribe(this, &CamFollower::OnLevelLost);
}

void CamFollower::OnLevelWin() {
    if (_particleWin) _particleWin->Play();
}

void CamFollower::OnLevelLost() {
    // Clearing Target is what halts the movement, since OnPhysicsStep returns early without one.
    // With _dropTarget off the camera keeps following after a loss.
    if (_dropTarget) Target = nullptr;
}

void CamFollower::SetStop() {
    // Obeys _dropTarget as a loss does, so with that off this call changes nothing.
    OnLevelLost();
}

void CamFollower::OnPhysicsStep() {
    if (!Target) return;
    switch (_typeCam) {
    case ::TypeCam::NotWork:
        break;
    case ::TypeCam::Follower:
        MoveFollow();
        break;
    case ::TypeCam::Vector:
        MoveVector();
        break;
    case ::TypeCam::MovePoint:
        MovePoint();
        break;
    // _typeCam is an authored field and may hold a number outside the enum. The error repeats on
    // each physics step while there is a Target.
    default:
        Engine::Log::Error("CamFollower: TypeCam " + std::to_string(static_cast<int>(_typeCam)) + " on '" +
                           Name() + "' is out of range; the camera does not move.");
        break;
    }
}

void CamFollower::MoveFollow() {
    Engine::Transform& self = GetTransform();
    const Engine::Vector3 target = Target->Position();
    const float dt = Engine::Time::DeltaTime();

    // Closes a share of the remaining angle each step: a damping of 3 and a step of 0.02 s give
    // 0.06, so 10 degrees apart shrinks by 0.6.
    float yaw =
        Engine::Mathf::LerpAngle(self.EulerAngles().y, Target->EulerAngles().y, _rotationDamping * dt);
    float height = Engine::Mathf::Lerp(self.Position().y, target.y + _height, _heightDamping * dt);

    float radians = yaw * Engine::Mathf::Deg2Rad;
    // Places the camera _distance behind the target along the eased yaw: yaw 0 puts it at target.z
    // - _distance, yaw 90 at target.x - _distance.
    Engine::Vector3 position =
        target - _distance * Engine::Vector3(std::sin(radians), 0.0f, std::cos(radians));
    // Replaces the target's own height, so height eases separately while the horizontal distance
    // is held exactly.
    position.y = height;
    self.SetPosition(position);
    // Comes after SetPosition because the direction depends on the new place. The yaw it leaves is
    // where the next step's easing starts.
    self.LookAt(target, Engine::Vectors::Up);
}

void CamFollower::MoveVector() {
    Engine::Transform& self = GetTransform();
    const Engine::Vector3 target = Target->Position();
    // x and y are added but z is subtracted, so a _vectorZ of 10 aims for 10 below the target's z.
    // With _vectorXFrom0 the x is a fixed world coordinate and sideways movement of the target is
    // ignored.
    _temp = Engine::Vector3(_vectorXFrom0 ? _vectorX : target.x + _vectorX, target.y + _vectorY,
                            target.z - _vectorZ);
    self.SetPosition(
        Engine::Rotation::Lerp(self.Position(), _temp, _speedVector * Engine::Time::DeltaTime()));
    if (_lookAtTarget) self.LookAt(target, Engine::Vectors::Up);
}

void CamFollower::MovePoint() {
    Engine::Transform& self = GetTransform();
    const float dt = Engine::Time::DeltaTime();
    // The speeds here are rates per second, not shares of the remaining way: a speed of 5 and a
    // step of 0.02 s allow 0.1 units of movement.
    self.SetPosition(
        Engine::Rotation::MoveTowards(self.Position(), Target->Position(), _speedMovePoint * dt));
    self.SetRotation(
        Engine::Rotation::RotateTowards(self.Rotation(), Target->Rotation(), _speedRotatePoint * dt));
}
