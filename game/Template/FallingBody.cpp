/*
 * Integrates a fall by hand: gravity raises the speed, a downward ray looks as far as this step
 * would carry the object, and the object then lands or moves down. _fallSpeed carries the fall
 * from step to step and decides whether a hit means landing or standing.
 */
#include "Template/FallingBody.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"

namespace {
Engine::TypeRegistration<FallingBody, Engine::Component> registration;
}

void FallingBody::Describe(Engine::TypeBuilder<FallingBody>& type) {
    type.Field("groundLayers", &FallingBody::groundLayers)
        .Field("gravity", &FallingBody::gravity)
        .Field("reach", &FallingBody::reach);
}

void FallingBody::OnPhysicsStep() {
    if (const auto* body = GetComponent<Engine::Rigidbody>();
        body && (body->isKinematic || !body->useGravity))
        return;
    const float dt = Engine::Time::DeltaTime();
    Engine::Transform& self = GetTransform();
    Engine::Vector3 position = self.Position();
    const float speed = _fallSpeed + gravity * dt;

    Engine::RaycastHit hit;
    // Starting above the origin finds ground slightly higher than it, and adding this step's fall
    // to the length keeps a fast object from passing through. Reach 0.5, speed 10 and dt 0.02 give
    // a ray of 0.7, ending 0.2 below the origin.
    const Engine::Vector3 origin = position + Engine::Vector3(0.0f, reach, 0.0f);
    if (Engine::Physics::Raycast(origin, -Engine::Vectors::Up, reach + speed * dt, groundLayers, hit)) {
        // Land on the surface; a body standing still is never lifted.
        if (_fallSpeed > 0.0f) {
            position.y = hit.point.y;
            self.SetPosition(position);
        }
        _fallSpeed = 0.0f;
        return;
    }
    _fallSpeed = speed;
    position.y -= _fallSpeed * dt;
    self.SetPosition(position);
}
