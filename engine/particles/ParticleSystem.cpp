/*
 * Turns each frame's delta time into moving, dying and newly emitted particles. Play and Stop
 * change only the play state, on this system and on its descendants if asked; OnUpdate then runs
 * Simulate, which moves the living particles first and emits afterwards, so new ones stay at their
 * spawn point until the next step. The burst, the steady rate and outside callers all go through
 * Emit, which enforces maxParticles, and EmitOne picks each particle's start.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/services/Random.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
TypeRegistration<ParticleSystem, Component> registration;

constexpr float StandardGravity = 9.81f;
// Frame lengths summed in float may fall a hair short of a cycle's end; that counts as the end.
constexpr float EndSlack = 1e-5f;

// NaN and infinity both give the fallback. A NaN that got into a position or velocity would stay
// there for the particle's whole life.
float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}
} // namespace

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& type) {
    type.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("shape", &ParticleSystem::shape)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("radius", &ParticleSystem::radius)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("growth", &ParticleSystem::growth)
        .Field("fade", &ParticleSystem::fade)
        .Field("soft", &ParticleSystem::soft);
}

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren || !IsAttached()) return {this};
    // Inactive descendants too: they take up the state and simulate once active.
    return GetSceneObject().GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* system : Targets(withChildren))
        system->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren) {
    for (ParticleSystem* system : Targets(withChildren))
        system->StopSelf(false);
}

void ParticleSystem::StopAndClear(bool withChildren) {
    for (ParticleSystem* system : Targets(withChildren))
        system->StopSelf(true);
}

void ParticleSystem::PlaySelf() {
    _awakePending = false;
    if (_playing) return;
    _playing = true;
    _burstPending = true;
    _cycleTime = 0.0f;
    _emissionDebt = 0.0;
}

void ParticleSystem::StopSelf(bool clear) {
    // Also cancels a start still waiting from OnEnable; otherwise a Stop before the first update
    // would be undone by playOnAwake.
    _awakePending = false;
    _playing = false;
    _burstPending = false;
    if (clear) _particles.clear();
}

void ParticleSystem::OnEnable() {
    _awakePending = true;
}

void ParticleSystem::OnUpdate() {
    // Deferred to the first update so that fields set after adding the component still count.
    if (_awakePending) {
        _awakePending = false;
        if (playOnAwake) PlaySelf();
    }
    Simulate(Time::DeltaTime());
}

void ParticleSystem::Simulate(float dt) {
    dt = std::max(0.0f, Finite(dt, 0.0f));
    Vector3 acceleration(0.0f, -StandardGravity * Finite(gravity, 0.0f), 0.0f);
    for (Particle& particle : _particles) {
        particle.age += dt;
        // Exact for constant acceleration, whatever the frame length.
        particle.position += particle.velocity * dt + acceleration * (0.5f * dt * dt);
        particle.velocity += acceleration * dt;
    }
    // An age equal to the lifetime is already dead, so a particle with a lifetime of zero or less
    // lasts only until the step after its emission.
    std::erase_if(_particles, [](const Particle& particle) { return !(particle.age < particle.lifetime); });

    if (!_playing) return;
    if (_burstPending) {
        _burstPending = false;
        Emit(burstCount);
    }
    float cycle = Finite(duration, 0.0f);
    float emitting = dt;
    // A one-shot system emits only for the part of the frame inside its cycle: with duration 5,
    // _cycleTime 4.99 and dt 0.05, emitting is 0.01.
    if (!looping) emitting = std::min(dt, std::max(0.0f, cycle - _cycleTime));
    float rate = std::max(0.0f, Finite(emissionRate, 0.0f));
    // Whole particles are paid out and the fraction carries over. At rate 10 and dt 0.016 each
    // frame adds 0.16; the seventh brings 1.12, so one is emitted and 0.12 stays.
    _emissionDebt += static_cast<double>(rate) * emitting;
    auto owed = static_cast<int>(std::min(std::floor(_emissionDebt), 1e6));
    _emissionDebt -= owed;
    Emit(owed);

    _cycleTime += dt;
    if (cycle > 0.0f && _cycleTime + EndSlack >= cycle) {
        if (looping) {
            // Carries the overshoot into the next cycle: 5.01 with duration 5 becomes 0.01. The
            // max catches an end reached through the slack, where the result would be slightly
            // negative.
            _cycleTime = std::max(0.0f, std::fmod(_cycleTime + EndSlack, cycle) - EndSlack);
            // Goes out at the next step; a frame spanning several cycles still yields one burst.
            _burstPending = true;
        } else {
            _playing = false;
        }
    } else if (cycle <= 0.0f && !looping) {
        _playing = false;
    }
}

void ParticleSystem::Emit(int count) {
    if (!IsAttached()) return;
    // A maxParticles below the current count, or negative, leaves no room. Particles refused here
    // are dropped, not emitted later: Simulate has already taken them off the debt.
    int room = std::max(0, maxParticles - static_cast<int>(_particles.size()));
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& transform = GetTransform();
    Vector3 origin = transform.Position();
    Quaternion rotation = transform.Rotation();
    _particles.reserve(_particles.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        EmitOne(origin, rotation);
}

void ParticleSystem::EmitOne(const Vector3& origin, const Quaternion& rotation) {
    float size = std::max(0.0f, Finite(radius, 0.0f));
    Vector3 offset(0.0f);
    Vector3 direction = Vectors::Forward;
    if (shape == ParticleShape::Sphere) {
        float z = Random::Range(-1.0f, 1.0f);
        float azimuth = Random::Range(0.0f, 360.0f) * Mathf::Deg2Rad;
        float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        direction = Vector3(ring * std::cos(azimuth), ring * std::sin(azimuth), z);
        // The cube root maps 0.125 to 0.5, because half the radius holds an eighth of the volume.
        offset = direction * (size * std::cbrt(Random::Value())); // uniform over the volume
    } else {
        float azimuth = Random::Range(0.0f, 360.0f) * Mathf::Deg2Rad;
        float out = std::sqrt(Random::Value()); // uniform over the disc
        // The same value sets place and tilt: a random 0.25 gives out 0.5, so half the radius and,
        // with coneAngle 25, a tilt of 12.5 degrees.
        float tilt = Mathf::Clamp(Finite(coneAngle, 0.0f), 0.0f, 90.0f) * out * Mathf::Deg2Rad;
        Vector3 across(std::cos(azimuth), std::sin(azimuth), 0.0f);
        offset = across * (size * out);
        direction = across * std::sin(tilt) + Vectors::Forward * std::cos(tilt);
    }
    Particle particle;
    particle.position = origin + rotation * offset;
    particle.velocity = rotation * direction * Finite(startSpeed, 0.0f);
    particle.color = startColor;
    particle.size = Finite(startSize, 0.0f);
    particle.lifetime = Finite(lifetime, 0.0f);
    _particles.push_back(particle);
}

} // namespace Engine
