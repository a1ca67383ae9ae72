/*
 * Drives particle systems through a running scene and checks which of them play, how many
 * particles they hold and where those particles are. Tests set the public fields, start emission
 * with Play or force it with Emit, then advance the clock in fixed steps with Frame or Run, so
 * expected counts and positions follow from simple sums of frame times. The random generator and
 * the time scale are shared by all systems, so tests that depend on them set them explicitly.
 * Lifetimes, rates and frame counts are chosen together: changing one usually shifts the
 * expectations after it.
 */
#include "engine/particles/ParticleSystem.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/FieldCodec.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "engine/services/Random.h"
#include "engine/time/Time.h"
#include "support/RuntimeFixture.h"

#include <algorithm>
#include <cmath>

using namespace Engine;
using namespace EngineTests;

namespace {

class ParticleSystemTests : public RuntimeTest {
protected:
    /// A system that waits to be played, emitting from a point straight along its forward axis.
    ParticleSystem* MakeSystem(const std::string& name = "Sparks", SceneObject* parent = nullptr) {
        ParticleSystem* system = SceneObject::Create(name, parent)->AddComponent<ParticleSystem>();
        // Clearing this after the component is added is early enough, because it is only acted on
        // at the first update.
        system->playOnAwake = false;
        system->radius = 0.0f;
        system->coneAngle = 0.0f;
        return system;
    }
};

float AngleBetween(const Vector3& a, const Vector3& b) {
    // Both vectors must have a length, since a zero vector cannot be normalized.
    float cosine = glm::dot(glm::normalize(a), glm::normalize(b));
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN and
    // every comparison with the angle would fail.
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

} // namespace

TEST_F(ParticleSystemTests, PlayAndStopReachDescendantsUnlessToldNotTo) {
    ParticleSystem* root = MakeSystem("Root");
    ParticleSystem* child = MakeSystem("Child", &root->GetSceneObject());
    ParticleSystem* hidden = MakeSystem("Hidden", &child->GetSceneObject());
    hidden->GetSceneObject().SetActive(false);
    ParticleSystem* elsewhere = MakeSystem("Elsewhere");
    // Lets the first update pass, so that the states below come from the calls alone.
    Frame();

    root->Play();
    EXPECT_TRUE(root->IsPlaying());
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_TRUE(hidden->IsPlaying()); // takes it up now, simulates once active
    EXPECT_FALSE(elsewhere->IsPlaying());

    // Passing false limits the call to this one system, so the child goes on playing.
    root->Stop(false);
    EXPECT_FALSE(root->IsPlaying());
    EXPECT_TRUE(child->IsPlaying());
    // The root has already stopped, yet the call must still be passed on to its descendants.
    root->Stop();
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_FALSE(hidden->IsPlaying());

    // Starting in the middle of the tree shows that false holds back the call downwards, and that
    // a child never starts its parent.
    child->Play(false);
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_FALSE(hidden->IsPlaying());
    EXPECT_FALSE(root->IsPlaying());
}

TEST_F(ParticleSystemTests, StopKeepsLiveParticlesUntilTheirLifetimeEnds) {
    ParticleSystem* system = MakeSystem();
    system->emissionRate = 20.0f;
    system->lifetime = 1.0f;
    system->Play();
    runtime->Run(25, 0.02); // 0.5 s
    size_t alive = system->ParticleCount();
    // 20 a second for 0.5 s makes about 10 particles; 9 allows for the last one still being due.
    ASSERT_GE(alive, 9u);

    system->Stop();
    // This brings the clock to 0.9 s, just short of the first particle's end. Longer runs or a
    // shorter lifetime would mix expiry into a check that is about emission stopping.
    runtime->Run(20, 0.02); // the oldest are not yet 1 s old: all still there, none new
    EXPECT_EQ(system->ParticleCount(), alive);
    EXPECT_FALSE(system->IsPlaying());
    // A system counts as alive while particles remain, even though it no longer plays.
    EXPECT_TRUE(system->IsAlive());
    // At 1.7 s even a particle emitted right before the stop at 0.5 s has outlived its 1 s.
    runtime->Run(40, 0.02);
    EXPECT_EQ(system->ParticleCount(), 0u);
    EXPECT_FALSE(system->IsAlive());

    system->Play();
    runtime->Run(10, 0.02);
    ASSERT_GT(system->ParticleCount(), 0u);
    // Unlike Stop, this removes the live particles at once, with no frame in between.
    system->StopAndClear();
    EXPECT_EQ(system->ParticleCount(), 0u);
    EXPECT_FALSE(system->IsPlaying());
}

TEST_F(ParticleSystemTests, EmissionOverTimeMatchesTheRateWithinOneParticle) {
    struct Case {
        float rate;
        double frame;
        int frames;
    };
    // The rates are chosen so that frames and particles do not line up: 3 a second at 0.25 s is
    // 0.75 particles a frame, so fractions have to be carried over, while 200 a second at 0.1 s
    // needs 20 in a single frame.
    const Case cases[] = {{10.0f, 1.0 / 60.0, 60},
                          {25.0f, 1.0 / 30.0, 60},
                          {7.5f, 0.02, 150},
                          {3.0f, 0.25, 9},
                          {200.0f, 0.1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " a second, " << c.frames << " frames of " << c.frame);
        ParticleSystem* system = MakeSystem();
        system->emissionRate = c.rate;
        // With a lifetime and a cap far out of reach, the live count equals the number emitted so
        // far.
        system->lifetime = 100.0f;
        system->maxParticles = 100000;
        // Several cases run past 1 s, the 7.5 a second one for 3 s, so a fraction lost or a pause
        // at each cycle's end would show up as drift.
        system->duration = 1.0f; // cycles repeat without a break
        system->Play();
        for (int i = 1; i <= c.frames; ++i) {
            Frame(c.frame);
            double expected = c.rate * c.frame * i;
            // Checked after every frame, not just at the end, so that emission arriving late in
            // lumps fails as well.
            ASSERT_NEAR(static_cast<double>(system->ParticleCount()), expected, 1.0) << "after frame " << i;
        }
        // The object stays in the scene, so its system is stopped and emptied before the next case
        // advances the clock.
        system->StopAndClear();
    }
}

TEST_F(ParticleSystemTests, StartColourAppliesToParticlesEmittedAfterIt) {
    ParticleSystem* system = MakeSystem();
    // Emit works on a system that is not playing and uses the settings of that moment.
    system->Emit(3);
    system->SetStartColor(Color::Red());
    EXPECT_EQ(system->StartColor(), Color::Red());
    system->Emit(2);
    system->startColor = Color::Blue(); // the authored field is the same setting
    system->emissionRate = 10.0f;
    system->Play();
    // 10 a second for 0.1 s adds exactly one particle, the sixth, which takes the blue set last.
    Frame(0.1);
    const auto& particles = system->Particles();
    ASSERT_EQ(particles.size(), 6u);
    for (size_t i = 0; i < particles.size(); ++i) {
        // Relies on particles being listed in the order they were emitted: 0 to 2 white, 3 and 4
        // red, 5 blue. White is the default start colour.
        Color expected = i < 3 ? Color::White() : i < 5 ? Color::Red() : Color::Blue();
        EXPECT_EQ(particles[i].color, expected) << "particle " << i;
    }
}

TEST_F(ParticleSystemTests, BurstsCyclesAndTheParticleCap) {
    ParticleSystem* system = MakeSystem();
    system->emissionRate = 0.0f;
    system->burstCount = 20;
    // The cap is below the burst, so only 15 of the 20 fit, and the direct Emit that follows finds
    // no room either.
    system->maxParticles = 15;
    system->duration = 1.0f;
    system->lifetime = 0.5f;
    system->Play();
    Frame(0.1);
    EXPECT_EQ(system->ParticleCount(), 15u);
    system->Emit(5);
    EXPECT_EQ(system->ParticleCount(), 15u);
    // At 0.6 s the burst has passed its 0.5 s lifetime, and the next cycle has not begun yet.
    runtime->Run(5, 0.1);
    EXPECT_EQ(system->ParticleCount(), 0u);
    // Ends at 1.2 s, after the new cycle starts at 1 s but before its burst can expire.
    runtime->Run(6, 0.1); // the next cycle bursts again
    EXPECT_EQ(system->ParticleCount(), 15u);

    system->StopAndClear();
    system->looping = false;
    system->maxParticles = 100;
    system->emissionRate = 10.0f;
    system->Play();
    // 2 s covers the single 1 s cycle and the 0.5 s that its last particles live.
    runtime->Run(20, 0.1);
    EXPECT_FALSE(system->IsPlaying()) << "a system that does not loop stops after one cycle";
    system->Emit(-3);
    system->Emit(0);
    runtime->Run(5, 0.1);
    EXPECT_EQ(system->ParticleCount(), 0u);
}

TEST_F(ParticleSystemTests, ParticlesFlyAtTheirSpeedFallWithGravityAndAgeInGameTime) {
    ParticleSystem* system = MakeSystem();
    system->startSpeed = 2.0f;
    system->gravity = 0.5f;
    system->lifetime = 3.0f;
    system->startSize = 0.25f;
    Transform& transform = system->GetTransform();
    transform.SetPosition({1.0f, 2.0f, 3.0f});
    transform.SetEulerAngles({0.0f, 90.0f, 0.0f}); // forward is +x
    system->Emit(1);
    // Moving the emitter after the particle is out shows that its position is not carried along.
    transform.SetPosition({50.0f, 0.0f, 0.0f}); // particles live in world space

    runtime->Run(50, 0.02);
    ASSERT_EQ(system->ParticleCount(), 1u);
    const Particle& particle = system->Particles()[0];
    const float t = 1.0f;
    const float g = 9.81f * 0.5f;
    // After 1 s the particle should be at x = 1 + 2 = 3 and y = 2 - 0.5 * 4.905 = -0.4525. The
    // tolerance demands the true parabola: adding gravity to the velocity first and then moving by
    // it would be off by about 0.05 at 0.02 s steps.
    Vector3 expected(1.0f + 2.0f * t, 2.0f - 0.5f * g * t * t, 3.0f);
    EXPECT_NEAR(glm::length(particle.position - expected), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(particle.velocity - Vector3(2.0f, -g * t, 0.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(particle.age, 1.0f, 1e-4f);
    EXPECT_EQ(particle.size, 0.25f);

    Time::SetTimeScale(0.0f);
    // Copied by value, because the reference above shows whatever the particle becomes.
    Vector3 frozen = particle.position;
    // 200 frames are 4 s of unscaled time, more than the 3 s lifetime, so a particle that aged by
    // real time would be gone.
    runtime->Run(200, 0.02);
    EXPECT_EQ(system->Particles()[0].position, frozen);
    // The scale is global, so it has to be restored for time to pass again.
    Time::SetTimeScale(1.0f);
    // 2.2 s on top of the 1 s already lived exceeds the lifetime of 3 s.
    runtime->Run(110, 0.02);
    EXPECT_EQ(system->ParticleCount(), 0u);
}

TEST_F(ParticleSystemTests, ShapesEmitWithinTheirBoundsAndRepeatWithTheSeed) {
    struct Case {
        ParticleShape shape;
        float coneAngle;
        float radius;
    };
    const Case cases[] = {{ParticleShape::Cone, 30.0f, 0.5f},
                          {ParticleShape::Cone, 0.0f, 0.0f},
                          {ParticleShape::Sphere, 0.0f, 2.0f}};
    const Vector3 origin(0.0f, 5.0f, 0.0f);
    const Quaternion turn = Rotation::Euler(-90.0f, 0.0f, 0.0f); // forward points up
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "shape " << static_cast<int>(c.shape) << ", angle " << c.coneAngle);
        // Builds a fresh system for each run, so that two runs differ in nothing but the random
        // state they start from.
        auto emit = [&] {
            ParticleSystem* system = MakeSystem();
            system->shape = c.shape;
            system->coneAngle = c.coneAngle;
            system->radius = c.radius;
            system->GetTransform().SetPositionAndRotation(origin, turn);
            system->Emit(200);
            // Takes a copy, since the system that owns the list is destroyed on the next line.
            std::vector<Particle> particles = system->Particles();
            Object::Destroy(&system->GetSceneObject());
            return particles;
        };
        Random::Seed(11);
        std::vector<Particle> first = emit();
        ASSERT_EQ(first.size(), 200u);
        float widest = 0.0f;
        for (const Particle& p : first) {
            Vector3 offset = p.position - origin;
            EXPECT_NEAR(glm::length(p.velocity), 5.0f, 1e-4f); // the default start speed
            if (c.shape == ParticleShape::Cone) {
                EXPECT_NEAR(offset.y, 0.0f, 1e-5f); // on the disc across the (upward) axis
                EXPECT_LE(glm::length(offset), c.radius + 1e-5f);
                float angle = AngleBetween(p.velocity, Vectors::Up);
                EXPECT_LE(angle, c.coneAngle + 0.01f);
                // Remembers the largest angle seen, because the upper limit alone would also hold
                // if every particle flew straight along the axis.
                widest = std::max(widest, angle);
            } else {
                EXPECT_LE(glm::length(offset), c.radius + 1e-5f);
                // Sphere particles fly directly away from the centre. Very close to it the offset
                // is mostly rounding error and has no usable direction, so those are skipped.
                if (glm::length(offset) > 1e-3f) {
                    // The float just below a cosine of 1 already means about 0.02 degrees, so the
                    // limit leaves room for rounding.
                    EXPECT_LT(AngleBetween(p.velocity, offset), 0.1f);
                }
            }
        }
        if (c.shape == ParticleShape::Cone && c.coneAngle > 0.0f) {
            // With 200 particles in a 30 degree cone, at least one has to lie beyond 24 degrees.
            EXPECT_GT(widest, c.coneAngle * 0.8f);
        }

        // The seed must be set again right before the second run, as the first one has used up
        // numbers from the shared generator. Equal seeds then have to give identical floats, so no
        // tolerance is used.
        Random::Seed(11);
        std::vector<Particle> second = emit();
        ASSERT_EQ(second.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].position, second[i].position);
            EXPECT_EQ(first[i].velocity, second[i].velocity);
        }
        Frame();
    }
}

TEST_F(ParticleSystemTests, PlayOnAwakeStartsAtTheFirstUpdateUnlessToldOtherwise) {
    ParticleSystem* awake = SceneObject::Create("Awake")->AddComponent<ParticleSystem>();
    ParticleSystem* stopped = SceneObject::Create("Stopped")->AddComponent<ParticleSystem>();
    // A Stop before the first update also cancels the pending start, although playOnAwake is still
    // true.
    stopped->Stop();
    ParticleSystem* quiet = SceneObject::Create("Quiet")->AddComponent<ParticleSystem>();
    quiet->playOnAwake = false; // set after adding, before its first update
    EXPECT_FALSE(awake->IsPlaying());
    Frame();
    EXPECT_TRUE(awake->IsPlaying());
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_FALSE(quiet->IsPlaying());

    // Enabled again after a stop, it plays again.
    awake->Stop();
    // Switching off and on with no frame in between is enough to arm the start again; the next
    // update carries it out.
    awake->GetSceneObject().SetActive(false);
    awake->GetSceneObject().SetActive(true);
    Frame();
    EXPECT_TRUE(awake->IsPlaying());
}

TEST_F(ParticleSystemTests, SettingsAreReadFromContent) {
    const TypeInfo* type = TypeRegistry::Find(typeid(ParticleSystem));
    // The pointer is dereferenced below, so a type that is not registered has to end the test
    // here.
    ASSERT_NE(type, nullptr);
    Json content = Json::parse(R"({
        "duration": 2, "looping": false, "playOnAwake": false, "emissionRate": 12.5, "burstCount": 4,
        "lifetime": 0.75, "startSpeed": 3, "startSize": 0.2, "startColor": [1, 0.5, 0, 1], "gravity": 1.5,
        "shape": "Sphere", "coneAngle": 10, "radius": 0.3, "maxParticles": 64
    })");
    // Held by the test itself, so the object and its component are freed when the test ends.
    auto object = std::make_unique<SceneObject>("Confetti");
    ParticleSystem* system = object->AddComponent<ParticleSystem>();
    std::vector<std::string> errors;
    ReadContext context;
    // Problems are gathered in this list, which has to outlive the context that points to it.
    context.errors = &errors;
    ReadRecord(*type, static_cast<Object*>(system), content, context); // unknown fields are errors too
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(system->shape, ParticleShape::Sphere);
    // Read through the accessor, which shows that the authored array ends up in the same setting.
    EXPECT_EQ(system->StartColor(), Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(system->emissionRate, 12.5f);
    EXPECT_FLOAT_EQ(system->gravity, 1.5f);
    EXPECT_EQ(system->maxParticles, 64);
    // Looping and playOnAwake are true by default, so false can only have come from the content.
    EXPECT_FALSE(system->looping);
    EXPECT_FALSE(system->playOnAwake);
    EXPECT_EQ(system->burstCount, 4);
}
