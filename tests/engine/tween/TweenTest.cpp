/*
 * Runs tweens on transforms and on a small test component, stepping the frames by hand and
 * checking values, callbacks and handles. Most checks follow one path: start a tween, advance game
 * time by known amounts, then compare the target with a value worked out from duration, ease and
 * loops. Handles are probed after completion, killing, destruction of the target and loss of the
 * runtime, where they must turn inactive and do nothing. A tolerance of zero in Near marks places
 * where the end value must be exact and not merely close.
 */
#include "engine/services/Random.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "support/RuntimeFixture.h"

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Engine;
using namespace EngineTests;
using ::testing::ElementsAre;

namespace {

/// Stands in for a UI text: a colour behind a getter and a setter, and a plain float.
class TweenSwatch : public Component {
public:
    // The type is written Engine::Color because inside this class the plain name Color means this
    // getter.
    Engine::Color Color() const { return _color; }
    void SetColor(const Engine::Color& color) { _color = color; }
    float level = 0.0f;

private:
    Engine::Color _color = Engine::Color::White();
};
TypeRegistration<TweenSwatch, Component> swatchRegistration;

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    // Measures the straight distance between the points, so the tolerance covers all axes
    // together. A NaN in either vector makes the comparison false and is reported as a failure.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult Near(const Color& actual, const Color& expected, float tolerance = 1e-5f) {
    // Each channel has to be within the tolerance by itself, alpha included, so a fade that goes
    // wrong is not hidden by correct red, green and blue.
    bool near =
        std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
        std::fabs(actual.b - expected.b) <= tolerance && std::fabs(actual.a - expected.a) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString();
}

// Passes the getter and setter as member pointers, while LevelTo passes lambdas, so both ways of
// naming a property are exercised.
TweenHandle ColorTo(TweenSwatch& swatch, const Color& to, float duration) {
    return Tweens::Color(swatch, &TweenSwatch::Color, &TweenSwatch::SetColor, to, duration);
}

// The swatch is both the owner of the tween and the object the lambdas hold by reference, so the
// tween must stop calling them once the swatch is destroyed.
TweenHandle LevelTo(TweenSwatch& swatch, float to, float duration) {
    return Tweens::Float(
        swatch, [&swatch] { return swatch.level; }, [&swatch](float value) { swatch.level = value; }, to,
        duration);
}

} // namespace

using TweenTests = RuntimeTest;

TEST_F(TweenTests, CompleteJumpsToTheEndStateAndRunsItsCallbacksOnce) {
    // start launches the tween under test on a fresh object, and atEnd tells whether that object
    // shows the final state. The same steps below then serve every kind of tween.
    struct Case {
        const char* name;
        std::function<TweenHandle(SceneObject&)> start;
        std::function<::testing::AssertionResult(SceneObject&)> atEnd;
    };
    const Vector3 start(1.0f, 2.0f, 3.0f);
    const Vector3 target(5.0f, -1.0f, 4.0f);
    std::vector<Case> cases = {
        {"move in world space under a turned parent",
         [&](SceneObject& o) { return Tweens::Move(o.GetTransform(), target, 1.0f); },
         [&](SceneObject& o) { return Near(o.GetTransform().Position(), target); }},
        {"colour", [](SceneObject& o) { return ColorTo(*o.GetComponent<TweenSwatch>(), Color::Red(), 1.0f); },
         [](SceneObject& o) { return Near(o.GetComponent<TweenSwatch>()->Color(), Color::Red(), 0.0f); }},
        {"float", [](SceneObject& o) { return LevelTo(*o.GetComponent<TweenSwatch>(), 3.0f, 1.0f); },
         [](SceneObject& o) {
             float level = o.GetComponent<TweenSwatch>()->level;
             return level == 3.0f ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << level;
         }},
        {"shake",
         [](SceneObject& o) { return Tweens::ShakePosition(o.GetTransform(), 1.0f, 2.0f, 10, 90.0f, false); },
         [&](SceneObject& o) { return Near(o.GetTransform().LocalPosition(), start, 0.0f); }},
        {"colour yoyo of two loops",
         [](SceneObject& o) {
             // Two yoyo loops go to red and back, so completing early must give white, the end of
             // the whole run, and not red, the end of the current loop.
             return ColorTo(*o.GetComponent<TweenSwatch>(), Color::Red(), 1.0f).SetLoops(2, LoopType::Yoyo);
         },
         [](SceneObject& o) { return Near(o.GetComponent<TweenSwatch>()->Color(), Color::White(), 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = SceneObject::Create("Parent");
        parent->GetTransform().SetLocalPosition({10.0f, 0.0f, 0.0f});
        // The moved and turned parent makes local and world positions differ. A move that wrote
        // its world target into the local position would miss it here.
        parent->GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        SceneObject* object = SceneObject::Create("Target", parent);
        object->GetTransform().SetLocalPosition(start);
        object->AddComponent<TweenSwatch>();

        int completions = 0;
        TweenHandle handle = c.start(*object).OnComplete([&] { ++completions; });
        // 0.3 s is inside the one second every case lasts, so the tween is caught halfway with its
        // callback still pending.
        Frame(0.3);
        ASSERT_TRUE(handle.IsActive());
        EXPECT_EQ(completions, 0);

        // Copies of a handle refer to the same tween, so completing through the copy must also end
        // it for the original.
        TweenHandle copy = handle;
        copy.Complete();
        EXPECT_TRUE(c.atEnd(*object));
        EXPECT_FALSE(handle.IsActive());
        EXPECT_EQ(completions, 1);

        handle.Complete();
        // 1.5 s of further frames pass the point where the tween would have ended by itself, which
        // would reveal a second callback or a late write.
        runtime->Run(5, 0.3);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(c.atEnd(*object)); // a finished tween writes nothing more
        // The target is a child and goes with its parent. The frame lets the destruction happen
        // before the next case starts.
        Object::Destroy(parent);
        Frame();
    }
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTests, EasesShapeAMoveOverItsDuration) {
    struct Case {
        std::optional<Ease> ease; // none: the default
        double elapsed;
        float progress;
    };
    // Expected progress at time t is 1 - (1 - t)² for OutQuad, so 0.25 gives 1 - 0.5625 = 0.4375.
    // InOutQuad gives 2t² in the first half, 0.125 at 0.25, and mirrors it in the second. The
    // default must reach 0.75 at 0.5, as OutQuad does.
    const Case cases[] = {
        {std::nullopt, 0.5, 0.75f},      {Ease::OutQuad, 0.25, 0.4375f},  {Ease::Linear, 0.25, 0.25f},
        {Ease::InOutQuad, 0.25, 0.125f}, {Ease::InOutQuad, 0.75, 0.875f}, {Ease::InQuad, 0.5, 0.25f},
    };
    const Vector3 from(1.0f, 1.0f, 1.0f);
    const Vector3 to(9.0f, -3.0f, 3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ease " << (c.ease ? static_cast<int>(*c.ease) : -1) << " at " << c.elapsed);
        Transform& transform = SceneObject::Create("Mover")->GetTransform();
        transform.SetPosition(from);
        TweenHandle handle = Tweens::Move(transform, to, 1.0f);
        if (c.ease) handle.SetEase(*c.ease);
        Frame(c.elapsed);
        // At progress 0.75 the expected point is (1, 1, 1) + (8, -4, 2) * 0.75 = (7, -2, 2.5).
        // Starting away from the origin shows that the move blends from its start position.
        EXPECT_TRUE(Near(transform.Position(), from + (to - from) * c.progress));
        EXPECT_TRUE(handle.IsActive());
    }
}

TEST_F(TweenTests, ATweenStartedDuringAFrameStartsCountingInTheNext) {
    SceneObject* object = SceneObject::Create("Mover");
    TweenHandle handle;
    object->AddComponent<Probe>()->onUpdate = [&](Probe& self) {
        if (self.updates == 1)
            handle = Tweens::Move(self.GetTransform(), {4.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
    };
    // The tween begins inside this frame's update, so the frame's 0.5 s must not count for it.
    // Otherwise the object would already stand at x = 2.
    Frame(0.5);
    EXPECT_TRUE(Near(object->GetTransform().Position(), Vectors::Zero, 0.0f));
    // Only this quarter second counts: 4 * 0.25 = 1. With the earlier frame included it would be
    // 3.
    Frame(0.25);
    EXPECT_TRUE(Near(object->GetTransform().Position(), {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(handle.IsActive());
}

TEST_F(TweenTests, LoopsEndWhereTheirCountAndTypeSay) {
    const Color start = Color::White();
    const Color target(0.2f, 0.4f, 0.6f, 0.0f);
    const Color middle = Color::Lerp(start, target, 0.5f);

    // Four yoyo loops of 0.5 s, sampled every quarter second: to, back, to, back.
    TweenSwatch* swatch = SceneObject::Create("Text")->AddComponent<TweenSwatch>();
    int completions = 0;
    TweenHandle yoyo =
        ColorTo(*swatch, target, 0.5f).SetEase(Ease::Linear).SetLoops(4, LoopType::Yoyo).OnComplete([&] {
            ++completions;
        });
    // Samples at 0.25 s to 1.75 s. The turning points fall on 0.5, 1.0 and 1.5 s, and the end at
    // 2.0 s is left to the frame after the loop.
    const Color expected[] = {middle, target, middle, start, middle, target, middle};
    for (const Color& sample : expected) {
        Frame(0.25);
        EXPECT_TRUE(Near(swatch->Color(), sample));
    }
    EXPECT_TRUE(yoyo.IsActive());
    Frame(0.25);
    EXPECT_TRUE(Near(swatch->Color(), start, 0.0f));
    EXPECT_FALSE(yoyo.IsActive());
    EXPECT_EQ(completions, 1);

    struct Case {
        int loops;
        LoopType type;
        Color end;
    };
    // An odd number of yoyo loops ends on the target and an even number back at the start, while
    // Restart ends on the target even with two loops.
    const Case cases[] = {{1, LoopType::Yoyo, target},
                          {3, LoopType::Yoyo, target},
                          {6, LoopType::Yoyo, start},
                          {2, LoopType::Restart, target}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops, type " << static_cast<int>(c.type));
        TweenSwatch* other = SceneObject::Create("Text")->AddComponent<TweenSwatch>();
        TweenHandle handle = ColorTo(*other, target, 0.5f).SetLoops(c.loops, c.type);
        // Each loop takes two frames of 0.25 s, so this stops one frame short of the end. Three
        // loops last 1.5 s: five frames reach 1.25 s and the sixth finishes. Quarter seconds add
        // up without rounding, so the last frame lands exactly on the end.
        runtime->Run(c.loops * 2 - 1, 0.25);
        EXPECT_TRUE(handle.IsActive());
        Frame(0.25);
        EXPECT_FALSE(handle.IsActive());
        EXPECT_TRUE(Near(other->Color(), c.end, 0.0f));
    }
}

TEST_F(TweenTests, CompleteAllEndsARunningShakeAtItsStartingPosition) {
    SceneObject* parent = SceneObject::Create("Panel");
    parent->GetTransform().SetLocalPosition({3.0f, 0.0f, 0.0f});
    Transform& shaken = SceneObject::Create("Shaken", parent)->GetTransform();
    const Vector3 start(1.0f, 2.0f, 3.0f);
    shaken.SetLocalPosition(start);
    Transform& moved = SceneObject::Create("Moved")->GetTransform();
    TweenSwatch* swatch = SceneObject::Create("Text")->AddComponent<TweenSwatch>();

    std::vector<std::string> completed;
    Tweens::ShakePosition(shaken, 2.0f, 0.5f, 10, 90.0f, true).OnComplete([&] {
        completed.push_back("shake");
    });
    Tweens::Move(moved, {0.0f, 5.0f, 0.0f}, 2.0f).OnComplete([&] { completed.push_back("move"); });
    // With -1 loops this tween has no end of its own, so only CompleteAll can bring its callback.
    ColorTo(*swatch, Color::Blue(), 2.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        completed.push_back("colour");
    });
    // 0.26 s into tweens of 2 s, so all three are still running when CompleteAll is called.
    runtime->Run(13, 0.02);
    ASSERT_GT(glm::length(shaken.LocalPosition() - start), 1e-3f) << "the shake should be under way";
    EXPECT_EQ(Tweens::ActiveCount(), 3u);

    Tweens::CompleteAll();
    EXPECT_TRUE(Near(shaken.LocalPosition(), start, 0.0f));
    EXPECT_TRUE(Near(moved.Position(), {0.0f, 5.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(Near(swatch->Color(), Color::Blue(), 0.0f)); // endless loops complete on the target
    // The callbacks run in the order in which the tweens were started.
    EXPECT_THAT(completed, ElementsAre("shake", "move", "colour"));
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTests, ShakeStaysInItsPlaneWithinStrengthFadesOutAndRepeatsWithTheSeed) {
    const Vector3 start(0.5f, -1.0f, 2.0f);
    const float strength = 0.8f;
    // Shakes a new object for its full second in 100 frames and returns the position after each
    // one. Being called twice, it lets two shakes be compared frame by frame.
    auto run = [&] {
        Transform& transform = SceneObject::Create("Shaken")->GetTransform();
        transform.SetLocalPosition(start);
        TweenHandle handle = Tweens::ShakePosition(transform, 1.0f, strength, 10, 60.0f, true);
        std::vector<Vector3> samples;
        for (int frame = 0; frame < 100; ++frame) {
            Frame(0.01);
            samples.push_back(transform.LocalPosition());
        }
        EXPECT_FALSE(handle.IsActive());
        EXPECT_TRUE(Near(transform.LocalPosition(), start, 0.0f)); // ends exactly where it began
        return samples;
    };
    // Both runs start from the same seed, so they must match exactly. A shake that took randomness
    // from anywhere but the seeded generator would differ between them.
    Random::Seed(7);
    std::vector<Vector3> first = run();
    float earlyPeak = 0.0f;
    float latePeak = 0.0f;
    for (size_t i = 0; i < first.size(); ++i) {
        Vector3 offset = first[i] - start;
        EXPECT_EQ(offset.z, 0.0f) << "frame " << i;
        // The small factor allows for float rounding at full strength.
        EXPECT_LE(glm::length(offset), strength * 1.0001f) << "frame " << i;
        float& peak = i < 20 ? earlyPeak : latePeak;
        // Only the first and last 20 frames are measured. The middle ones also bind to latePeak
        // above but are left out here, as they would raise it and hide whether the shake fades.
        if (i < 20 || i >= 80) peak = std::max(peak, glm::length(offset));
    }
    // With strength 0.8 the early peak has to exceed 0.48 and the late one has to stay below 0.28.
    EXPECT_GT(earlyPeak, strength * 0.6f);
    EXPECT_LT(latePeak, strength * 0.35f);

    Random::Seed(7);
    std::vector<Vector3> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(Near(first[i] - start, second[i] - start, 0.0f));
}

TEST_F(TweenTests, ATweenWhoseTargetIsDestroyedDiesQuietly) {
    // destroy picks what is destroyed, the whole object or just the component that owns the tween.
    // completeAfter chooses how the dead tween is provoked: by explicit completion or by letting
    // time run past its end.
    struct Case {
        const char* name;
        std::function<TweenHandle(SceneObject& target, SceneObject& other)> start;
        std::function<Object*(SceneObject& target)> destroy;
        bool completeAfter; // or let it run past its end
    };
    const Case cases[] = {
        {"move, object destroyed",
         [](SceneObject& t, SceneObject&) {
             return Tweens::Move(t.GetTransform(), {1, 1, 1}, 0.5f);
         },
         [](SceneObject& t) -> Object* { return &t; }, false},
        {"shake, object destroyed",
         [](SceneObject& t, SceneObject&) { return Tweens::ShakePosition(t.GetTransform(), 0.5f, 1.0f); },
         [](SceneObject& t) -> Object* { return &t; }, true},
        {"colour, owner component destroyed",
         [](SceneObject& t, SceneObject&) {
             return ColorTo(*t.GetComponent<TweenSwatch>(), Color::Red(), 0.5f);
         },
         [](SceneObject& t) -> Object* { return t.GetComponent<TweenSwatch>(); }, false},
        {"float owned by the destroyed object, writing elsewhere",
         [](SceneObject& t, SceneObject& other) {
             // The tween belongs to the target but writes to the other object, which lives on. A
             // tween that ignored its owner's death could go on writing here without any crash, so
             // the level is what gives it away.
             TweenSwatch* into = other.GetComponent<TweenSwatch>();
             return Tweens::Float(
                 t, [into] { return into->level; }, [into](float v) { into->level = v; }, 1.0f, 0.5f);
         },
         [](SceneObject& t) -> Object* { return &t; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* target = SceneObject::Create("Target");
        // Watches the target without keeping it alive; the cleanup at the end of the case needs to
        // know whether it still exists.
        Ref<SceneObject> targetRef = target;
        target->AddComponent<TweenSwatch>();
        SceneObject* other = SceneObject::Create("Other");
        TweenSwatch* bystander = other->AddComponent<TweenSwatch>();
        int completions = 0;
        TweenHandle handle = c.start(*target, *other).OnComplete([&] { ++completions; });
        Frame(0.1);
        float levelBefore = bystander->level;
        Object::Destroy(c.destroy(*target));
        Frame(0.1); // destroyed at the end of this frame
        if (c.completeAfter) {
            Tweens::CompleteAll();
            handle.Complete();
        }
        // One more second is twice the 0.5 s duration, enough for a surviving tween to reach its
        // end and call back.
        runtime->Run(10, 0.1);
        // Every call on a dead handle has to be harmless, and a callback added now must not run
        // either, which the zero count below confirms.
        handle.OnComplete([&] { ++completions; }).SetEase(Ease::Linear).Complete();
        handle.Kill();
        EXPECT_FALSE(handle.IsActive());
        EXPECT_EQ(completions, 0);
        // The tween may still write during the frame in which its owner is destroyed, so some
        // growth is allowed, but no more than 0.5.
        EXPECT_LE(bystander->level, levelBefore + 0.5f);
        EXPECT_NE(bystander->level, 1.0f); // never written to the end
        EXPECT_EQ(Tweens::ActiveCount(), 0u);
        // Destroying only the component leaves its object alive, so that case still has one to
        // remove. In the others the reference is already empty.
        if (targetRef) Object::Destroy(targetRef.Get());
        Object::Destroy(other);
        Frame();
    }
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(TweenTests, TimeScaleZeroFreezesTweensAndTheyResumeWithTime) {
    Transform& transform = SceneObject::Create("Mover")->GetTransform();
    int completions = 0;
    TweenHandle handle =
        Tweens::Move(transform, {4.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            ++completions;
        });
    Frame(0.25);
    EXPECT_TRUE(Near(transform.Position(), {1.0f, 0.0f, 0.0f}));
    Time::SetTimeScale(0.0f);
    // Five seconds of frames pass, five times the tween's duration, but at scale zero they add no
    // game time.
    runtime->Run(50, 0.1);
    EXPECT_TRUE(Near(transform.Position(), {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(handle.IsActive());
    Time::SetTimeScale(1.0f);
    // Progress goes on from the frozen quarter: 0.25 + 0.5 gives x = 3, with no jump for the time
    // spent stopped.
    Frame(0.5);
    EXPECT_TRUE(Near(transform.Position(), {3.0f, 0.0f, 0.0f}));
    Frame(0.25);
    EXPECT_TRUE(Near(transform.Position(), {4.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTests, TweensRunOnWhileTheirTargetIsInactive) {
    SceneObject* object = SceneObject::Create("Hidden");
    TweenSwatch* swatch = object->AddComponent<TweenSwatch>();
    object->SetActive(false);
    bool done = false;
    Tweens::Move(object->GetTransform(), {0.0f, 2.0f, 0.0f}, 0.5f);
    ColorTo(*swatch, Color::Green(), 0.5f).OnComplete([&] { done = true; });
    // 0.6 s of frames outlasts both tweens of 0.5 s, so they have to finish although their object
    // stays inactive.
    runtime->Run(3, 0.2);
    EXPECT_TRUE(Near(object->GetTransform().Position(), {0.0f, 2.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(done);
}

TEST_F(TweenTests, CallbacksMayCompleteAndStartTweens) {
    Transform& a = SceneObject::Create("A")->GetTransform();
    Transform& b = SceneObject::Create("B")->GetTransform();
    Transform& c = SceneObject::Create("C")->GetTransform();
    std::vector<std::string> order;
    // Declared before the tweens because the callbacks hold them by reference and read them only
    // on completion, after the assignments below.
    TweenHandle first, second, third;
    first = Tweens::Move(a, {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] {
        order.push_back("first");
        first.Complete(); // itself: already done
        // Runs the callback of second at once, inside this one, so "second" is recorded before
        // third exists. Started earlier, third would be ended by the CompleteAll in that callback.
        second.Complete();
        third = Tweens::Move(c, {0.0f, 0.0f, 3.0f}, 0.5f).OnComplete([&] { order.push_back("third"); });
    });
    second = Tweens::Move(b, {0.0f, 2.0f, 0.0f}, 5.0f).OnComplete([&] {
        order.push_back("second");
        first.Complete();
        Tweens::CompleteAll(); // nested: the first and second are done already
    });
    // The frames end at 0.2, 0.4 and 0.6 s, so first finishes in the third one and takes second
    // along, far ahead of its own 5 s.
    runtime->Run(3, 0.2);
    EXPECT_THAT(order, ElementsAre("first", "second"));
    EXPECT_TRUE(Near(b.Position(), {0.0f, 2.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(third.IsActive()); // started from a callback, it runs on its own clock
    runtime->Run(3, 0.2);
    EXPECT_THAT(order, ElementsAre("first", "second", "third"));
    EXPECT_TRUE(Near(c.Position(), {0.0f, 0.0f, 3.0f}, 0.0f));

    // Completing all while callbacks start more: the new ones keep running.
    TweenHandle chained;
    Tweens::Move(a, Vectors::Zero, 1.0f).OnComplete([&] { chained = Tweens::Move(b, Vectors::Zero, 1.0f); });
    Tweens::CompleteAll();
    // CompleteAll covers the tweens running when it was called. If it also took those started by
    // callbacks, a callback that restarts its tween would keep it going forever.
    EXPECT_TRUE(chained.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
}

TEST_F(TweenTests, KillStopsWhereItIsAndKillAllPicksTweensByTarget) {
    SceneObject* object = SceneObject::Create("Target");
    TweenSwatch* swatch = object->AddComponent<TweenSwatch>();
    Transform& other = SceneObject::Create("Other")->GetTransform();
    int completions = 0;
    TweenHandle move =
        Tweens::Move(object->GetTransform(), {2.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            ++completions;
        });
    Frame(0.5);
    move.Kill();
    // 1.25 s would carry an unkilled tween well past its end at x = 2. The object has to stay at
    // 1, the halfway point where Kill caught it.
    runtime->Run(5, 0.25);
    EXPECT_TRUE(Near(object->GetTransform().Position(), {1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(completions, 0);

    // One tween targets the transform and the next a component of the same object, while the third
    // belongs to another object and must survive the targeted KillAll.
    TweenHandle shake = Tweens::ShakePosition(object->GetTransform(), 1.0f, 1.0f);
    TweenHandle colour = ColorTo(*swatch, Color::Red(), 1.0f);
    TweenHandle elsewhere = Tweens::Move(other, {1.0f, 1.0f, 1.0f}, 1.0f);
    EXPECT_EQ(Tweens::KillAll(*object), 2u); // its transform's and its component's
    EXPECT_FALSE(shake.IsActive());
    EXPECT_FALSE(colour.IsActive());
    EXPECT_TRUE(elsewhere.IsActive());
    Tweens::KillAll();
    EXPECT_FALSE(elsewhere.IsActive());
}

TEST_F(TweenTests, TheSystemGoesAwayWithItsRuntime) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    TweenHandle handle = Tweens::Move(SceneObject::Create("Mover")->GetTransform(), {1.0f, 0.0f, 0.0f}, 10.0f)
                             .OnComplete([token] {});
    // Drops the test's own share, so the callback stored in the tween is the last holder of the
    // token. The weak pointer then expires exactly when that callback is destroyed.
    token.reset();
    Frame();
    runtime.reset();
    EXPECT_TRUE(watch.expired()) << "the tween and its callbacks must go with the runtime";
    EXPECT_FALSE(handle.IsActive());
    // With the runtime gone, the old handle and the static calls must find nothing to act on and
    // return quietly.
    handle.Complete();
    Tweens::CompleteAll();
    EXPECT_EQ(Tweens::ActiveCount(), 0u);

    // Without a runtime nothing starts.
    Log::ClearEntries();
    SceneObject detached("Detached");
    EXPECT_FALSE(Tweens::Move(detached.GetTransform(), Vectors::One, 1.0f).IsActive());
    EXPECT_TRUE(Log::Contains("no runtime is running"));

    // A later runtime starts with a fresh system.
    runtime = std::make_unique<Runtime>();
    Transform& transform = SceneObject::Create("Mover")->GetTransform();
    TweenHandle next = Tweens::Move(transform, {2.0f, 0.0f, 0.0f}, 0.5f);
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
    runtime->Run(3, 0.2);
    EXPECT_TRUE(Near(transform.Position(), {2.0f, 0.0f, 0.0f}, 0.0f));
    // The handle from the first runtime must not come to life again by matching a tween of the new
    // one.
    EXPECT_FALSE(handle.IsActive());
}

TEST_F(TweenTests, OddInputNeitherCrashesNorHangs) {
    TweenSwatch* swatch = SceneObject::Create("Text")->AddComponent<TweenSwatch>();
    Transform& transform = SceneObject::Create("Mover")->GetTransform();

    EXPECT_FALSE(Tweens::Color(
                     *swatch, nullptr, [](Color) {}, Color::Red(), 1.0f)
                     .IsActive());
    EXPECT_TRUE(Log::Contains("a getter and a setter are needed"));

    // Durations of zero, below zero or not a number finish at the next frame, on the target.
    const float durations[] = {0.0f, -1.0f, std::nanf("")};
    for (float duration : durations) {
        swatch->level = 0.0f;
        bool done = false;
        TweenHandle handle =
            LevelTo(*swatch, 2.0f, duration).SetLoops(3, LoopType::Yoyo).OnComplete([&] { done = true; });
        // A single frame must finish all three loops. Three is odd, so the yoyo ends on the target
        // value 2 and not on the start value 0.
        Frame();
        EXPECT_TRUE(done) << duration;
        EXPECT_EQ(swatch->level, 2.0f) << duration;
    }

    // Endless loops run until completed; a shake with no vibrato or a huge one still ends at its start.
    TweenHandle endless = LevelTo(*swatch, 5.0f, 0.1f).SetLoops(-1, LoopType::Yoyo);
    // No frame passes between these two starts, so both shakes begin with the transform at the
    // origin and must leave it there.
    TweenHandle still = Tweens::ShakePosition(transform, 0.5f, -1.0f, 0, 500.0f, false);
    TweenHandle wild = Tweens::ShakePosition(transform, 1e6f, 1.0f, 1000000, 90.0f, true);
    // One second covers ten loops of the endless tween and twice the length of still, but hardly
    // any of wild, which therefore has to be completed by hand.
    runtime->Run(20, 0.05);
    EXPECT_TRUE(endless.IsActive());
    EXPECT_FALSE(still.IsActive());
    wild.Complete();
    EXPECT_TRUE(Near(transform.LocalPosition(), Vectors::Zero, 0.0f));
    endless.Complete();
    EXPECT_EQ(swatch->level, 5.0f);

    // A setter that throws stops its own tween with an error; the others go on.
    Log::ClearEntries();
    // It would last a full second, so being inactive after 0.3 s can only come from the exception.
    TweenHandle broken = Tweens::Float(
        *swatch, [] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f);
    TweenHandle fine = Tweens::Move(transform, {1.0f, 0.0f, 0.0f}, 0.2f);
    runtime->Run(2, 0.15);
    EXPECT_FALSE(broken.IsActive());
    EXPECT_TRUE(Log::Contains("setter broke"));
    EXPECT_TRUE(Near(transform.Position(), {1.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_FALSE(fine.IsActive());
}
