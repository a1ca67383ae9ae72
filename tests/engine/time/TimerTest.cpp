/*
 * Feeds the runtime frames of chosen length and checks when named timers and physics steps run.
 * Ticker publishes its methods by name through Describe, which is how Invoke and InvokeRepeating
 * find them, and its methods leave their traces in fired or order. A test schedules calls,
 * advances frames and then compares those traces with the moments worked out by hand.
 */
#include "engine/time/Time.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {

class Ticker : public Component {
public:
    std::vector<double> fired;
    std::vector<std::string> order;
    void Tick() { fired.push_back(Time::Now()); }
    void First() { order.push_back("First"); }
    void Second() { order.push_back("Second"); }
    void CancelSecond() {
        order.push_back("CancelSecond");
        CancelInvoke("Second");
    }
    static void Describe(TypeBuilder<Ticker>& type) {
        type.Method("Tick", &Ticker::Tick)
            .Method("First", &Ticker::First)
            .Method("Second", &Ticker::Second)
            .Method("CancelSecond", &Ticker::CancelSecond);
    }
};
TypeRegistration<Ticker, Component> registration;

} // namespace

using Timers = RuntimeTest;

TEST_F(Timers, RepeatingTimerKeepsItsCadenceAgainstLongerFrames) {
    auto* ticker = SceneObject::Create("Ticker")->AddComponent<Ticker>();
    // Calls are due at 0.5, 1.0, 1.5 and 2.0, and each runs in the first frame that ends at or
    // after its due time: 0.8, 1.2, 1.6, 2.0. Counting the interval from each firing instead would
    // give only 0.8, 1.6 and 2.4.
    ticker->InvokeRepeating("Tick", 0.5, 0.5);
    runtime->Run(6, 0.4); // frames end at 0.4, 0.8, 1.2, 1.6, 2.0, 2.4
    ASSERT_EQ(ticker->fired.size(), 4u);
    const double expected[] = {0.8, 1.2, 1.6, 2.0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(ticker->fired[i], expected[i], 1e-9);
}

TEST_F(Timers, DelayZeroFiresInTheNextTimerPhaseEvenWithTimeStopped) {
    auto* ticker = SceneObject::Create("Ticker")->AddComponent<Ticker>();
    Time::SetTimeScale(0.0f);
    ticker->Invoke("Tick", 0.0);
    ticker->Invoke("First", 0.1);
    Frame();
    EXPECT_EQ(ticker->fired.size(), 1u);
    runtime->Run(100, 0.02);
    EXPECT_TRUE(ticker->order.empty()); // game time stands still
    Time::SetTimeScale(1.0f);
    // Five frames of 0.02 bring game time up to the 0.1 delay; the 100 stopped frames counted for
    // nothing.
    runtime->Run(5, 0.02);
    EXPECT_EQ(ticker->order.size(), 1u);
}

TEST_F(Timers, TiesFireInSchedulingOrderAndCancellingWorksWithinAPass) {
    auto* ticker = SceneObject::Create("Ticker")->AddComponent<Ticker>();
    ticker->Invoke("First", 0.1);
    ticker->Invoke("CancelSecond", 0.1);
    // Second is already due in the same pass when CancelSecond runs, and must still be dropped.
    ticker->Invoke("Second", 0.1);
    runtime->Run(10, 0.02);
    EXPECT_EQ(ticker->order, (std::vector<std::string>{"First", "CancelSecond"}));
}

TEST_F(Timers, TimersRunWhileDisabledOrInactiveAndDieWithTheComponent) {
    SceneObject* object = SceneObject::Create("Ticker");
    auto* ticker = object->AddComponent<Ticker>();
    ticker->InvokeRepeating("Tick", 0.0, 0.1);
    ticker->SetEnabled(false);
    object->SetActive(false);
    runtime->RunFor(0.35, 0.05);
    EXPECT_GE(ticker->fired.size(), 3u);
    Object::Destroy(object);
    // Destroy takes effect at the end of a frame, so one must pass before the timer is gone.
    Frame();
    EXPECT_EQ(runtime->Timers().Count(), 0u);
}

TEST_F(Timers, UnknownMethodNameIsAWarningAndNothingElse) {
    auto* ticker = SceneObject::Create("Ticker")->AddComponent<Ticker>();
    ticker->Invoke("LateWin", 0.0);
    Frame();
    EXPECT_TRUE(Log::Contains("has no method named \"LateWin\""));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    EXPECT_EQ(runtime->Timers().Count(), 0u);
}

TEST_F(Timers, PhysicsStepsFollowGameTimeWithBoundedCatchUp) {
    struct Stepper : Component {
        int steps = 0;
        float stepLength = 0;
        void OnPhysicsStep() override {
            ++steps;
            stepLength = Time::DeltaTime();
        }
    };
    auto* stepper = SceneObject::Create("Stepper")->AddComponent<Stepper>();
    Frame(0.0);  // the start
    Frame(0.05); // 2 steps, 0.01 left over
    EXPECT_EQ(stepper->steps, 2);
    EXPECT_FLOAT_EQ(stepper->stepLength, 0.02f);
    Frame(0.01); // 0.02 accumulated: 1 step
    EXPECT_EQ(stepper->steps, 3);
    // 0.333 / 0.02 leaves room for 16 whole steps, where the full 5 s would ask for 250.
    Frame(5.0); // a long stall: at most 0.333 s worth of steps
    EXPECT_EQ(stepper->steps, 3 + 16);
    Time::SetTimeScale(0.0f);
    Frame(1.0);
    EXPECT_EQ(stepper->steps, 19);
}
