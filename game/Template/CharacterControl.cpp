/*
 * Walks the character by moving its transform straight from two input axes, then checks its
 * height. Move comes before the height test in each physics step, so the test sees the position
 * this step produced. The body and the animator are looked up in OnStart and both are optional:
 * Move falls back on the object's own transform, and SetRunning does nothing without an animator.
 */
#include "Template/CharacterControl.h"

#include "Template/LevelManager.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/InputAxes.h"

Engine::Ref<CharacterControl> CharacterControl::Instance;

namespace {
Engine::TypeRegistration<CharacterControl, Engine::Component> registration;

constexpr float FallHeight = -2.0f;
} // namespace

void CharacterControl::Describe(Engine::TypeBuilder<CharacterControl>& type) {
    type.Field("_playerSpeed", &CharacterControl::_playerSpeed)
        .Field("_rotationSpeed", &CharacterControl::_rotationSpeed)
        .Method("Move", &CharacterControl::Move);
}

void CharacterControl::OnCreate() {
    if (CharacterControl* registered = Instance.Get()) {
        Engine::Log::Error("Double script CharacterControl on " + registered->Name() + " & " + Name());
        // The duplicate is only left unregistered; it still reads the axes and walks its own
        // object.
        return;
    }
    Instance = this;
}

void CharacterControl::OnStart() {
    _rb = GetComponent<Engine::Rigidbody>();
    _anim = GetComponent<Engine::Animator>();
    // The body's transform is this object's own, so the character still walks without one.
    if (!_rb) Engine::Log::Warning("CharacterControl: There is no Rigidbody on '" + Name() + "'.");
    if (!_anim)
        Engine::Log::Warning("CharacterControl: There is no Animator on '" + Name() +
                             "'; it walks unanimated.");
}

void CharacterControl::OnPhysicsStep() {
    if (_isDead) return;
    Move();
    if (GetTransform().Position().y < FallHeight) {
        // Latched before the manager is called, so the loss is reported once although y stays
        // below the limit in later steps. It also limits the warning below to one.
        _isDead = true;
        if (LevelManager* manager = LevelManager::Instance.Get()) {
            manager->LevelLost();
        } else {
            Engine::Log::Warning("CharacterControl: '" + Name() +
                                 "' fell, but there is no LevelManager to lose the level.");
        }
    }
}

void CharacterControl::SetRunning(bool running) {
    if (Engine::Animator* animator = _anim.Get()) animator->SetBool("IsRun", running);
}

void CharacterControl::Move() {
    const float h = Engine::InputAxes::Get(HorizontalAxis);
    const float v = Engine::InputAxes::Get(VerticalAxis);
    if (h == 0.0f && v == 0.0f) {
        SetRunning(false);
        return;
    }
    _temp.x = h;
    _temp.z = v;
    SetRunning(true);

    const float dt = Engine::Time::DeltaTime();
    Engine::Transform& body = _rb ? _rb->GetTransform() : GetTransform();
    // The deflection is not normalized, so half a push walks at half speed: h = 0.5, speed 4 and
    // dt 0.02 give 0.04 units. World space keeps the direction independent of the turn made below.
    body.Translate(_temp * dt * _playerSpeed, Engine::Space::World);

    const float length = glm::length(_temp);
    // A tiny deflection still moves the body, but dividing by its length would give no reliable
    // direction to face.
    if (length <= 1e-5f) return;
    const Engine::Vector3 direction = _temp / length;
    Engine::Transform& self = GetTransform();
    // Each step covers a fraction of the turn that is left, so it slows toward the end: speed 10
    // and dt 0.02 give 0.2, leaving 0.8 of the turn, then 0.64. The clamp keeps a large product
    // from turning past the goal.
    self.SetLocalRotation(Engine::Rotation::Slerp(
        self.LocalRotation(), Engine::Rotation::LookRotation(direction, Engine::Vectors::Up),
        Engine::Mathf::Clamp01(_rotationSpeed * dt)));
}
