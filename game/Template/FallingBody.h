#pragma once
// Stands in for the gravity of a rigid body, which the engine does not simulate: while no collider
// on groundLayers lies under the object's origin, it falls ever faster; on ground it stays put.
// A kinematic body, or one that does not use gravity, never falls.
#include "engine/core/Component.h"
#include "engine/physics/LayerMask.h"

class FallingBody : public Engine::Component {
public:
    Engine::LayerMask groundLayers = Engine::LayerMask::Everything();
    /// Metres per second squared.
    float gravity = 9.81f;
    /// How far above its origin the object looks down for ground (a step it can stand on).
    float reach = 0.5f;
    /// Metres per second, downward; 0 on ground.
    float _fallSpeed = 0.0f;

    static void Describe(Engine::TypeBuilder<FallingBody>& type);

protected:
    void OnPhysicsStep() override;
};
