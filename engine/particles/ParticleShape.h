#pragma once
// Where a particle system emits from. Cone: from a disc of the system's radius across the
// emitter's forward axis, flying out within coneAngle of forward (further out on the disc, wider).
// Sphere: from inside a sphere of that radius, flying straight out from its centre.
namespace Engine {

enum class ParticleShape { Cone, Sphere };

} // namespace Engine
