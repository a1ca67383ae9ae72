#pragma once
// A particle emitter with a simple simulation for the renderer to draw. While playing it runs
// cycles of `duration` seconds: each cycle starts with a burst of burstCount, then emits
// emissionRate particles a second; a looping system starts the next cycle, another stops playing.
// Particles live in world space (they stay put when the emitter moves), fly at startSpeed, fall
// with gravity (a multiple of 9.81 m/s² down the world's y axis) and die at the end of their
// lifetime; at most maxParticles live at once. It all runs in the update phase in game time, and
// draws from the shared random generator, so a seeded run repeats exactly. With playOnAwake it
// starts playing at its first update after being enabled, unless Play, Stop or StopAndClear was
// called since.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleShape.h"

#include <vector>

namespace Engine {

template <class T>
class TypeBuilder;

class ParticleSystem : public Component {
public:
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float emissionRate = 10.0f;
    int burstCount = 0;
    float lifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::White();
    float gravity = 0.0f;
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25.0f;
    float radius = 1.0f;
    int maxParticles = 1000;
    /// A particle's size at the end of its life, as a multiple of its start size (linear on the way).
    float growth = 1.0f;
    /// The alpha falls linearly to zero over a particle's life.
    bool fade = false;
    /// Drawn as a round puff with a soft rim instead of a square.
    bool soft = false;

    static void Describe(TypeBuilder<ParticleSystem>& type);

    /// Starts playing (from a new cycle, with its burst) unless already playing; withChildren also
    /// plays the systems on every descendant.
    void Play(bool withChildren = true);
    /// Stops emitting; the particles alive live out their lifetime.
    void Stop(bool withChildren = true);
    /// Stops emitting and removes every particle.
    void StopAndClear(bool withChildren = true);
    bool IsPlaying() const { return _playing; }
    /// Playing, or particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }

    /// Emits count particles now, playing or not (as many as maxParticles leaves room for).
    void Emit(int count);
    void SetStartColor(const Color& color) { startColor = color; }
    const Color& StartColor() const { return startColor; }

    const std::vector<Particle>& Particles() const { return _particles; }
    size_t ParticleCount() const { return _particles.size(); }

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    std::vector<ParticleSystem*> Targets(bool withChildren);
    void PlaySelf();
    void StopSelf(bool clear);
    void Simulate(float dt);
    void EmitOne(const Vector3& origin, const Quaternion& rotation);

    std::vector<Particle> _particles;
    bool _playing = false;
    bool _burstPending = false;
    bool _awakePending = false;
    float _cycleTime = 0.0f;
    double _emissionDebt = 0.0; // particles owed by the rate, below one
};

} // namespace Engine
