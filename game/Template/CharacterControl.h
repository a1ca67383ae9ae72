#pragma once
// The player's character, walked by the on-screen joystick in world axes (right = +x, up = +z) in
// every physics step, turning smoothly toward where it walks and driving the "IsRun" animation.
// Falling below y = -2 loses the level once; after that the character does nothing.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"
#include "engine/physics/Rigidbody.h"

#include <string_view>

class CharacterControl : public Engine::Component {
public:
    /// The first live instance; a second one is reported and not registered.
    static Engine::Ref<CharacterControl> Instance;

    static constexpr std::string_view HorizontalAxis = "Horizontal";
    static constexpr std::string_view VerticalAxis = "Vertical";

    /// World units per second at full deflection.
    float _playerSpeed = 0.0f;
    /// Fraction per second of the remaining turn.
    float _rotationSpeed = 0.0f;
    Engine::Ref<Engine::Rigidbody> _rb;
    Engine::Ref<Engine::Animator> _anim;
    /// The last joystick direction (x horizontal, z vertical); kept while the stick is released.
    Engine::Vector3 _temp{0.0f};
    bool _isDead = false;

    static void Describe(Engine::TypeBuilder<CharacterControl>& type);

    void Move();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void SetRunning(bool running);
};
