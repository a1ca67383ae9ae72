/*
 * Tests coroutine routines that a component starts by name and the runtime resumes frame by frame.
 * Runner's routines write their progress into steps, so a test can see how far each one got after
 * a number of frames. The other measure is the runtime's count of live routines, which must fall
 * when a routine finishes, is stopped, or loses its object.
 */
#include "engine/time/Time.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {

class Runner : public Component {
public:
    std::vector<std::string> steps;
    Routine Count(int limit) {
        for (int i = 0; i < limit; ++i) {
            steps.push_back("count" + std::to_string(i));
            co_await NextFrame();
        }
        steps.push_back("done");
    }
    Routine Wait(float seconds) {
        steps.push_back("waiting");
        co_await Seconds(seconds);
        // Time is stored as rounded hundredths, so 0.1 seconds gives 10 even if the sum of the
        // frame times is slightly off.
        steps.push_back("waited@" + std::to_string(static_cast<int>(Time::Now() * 100 + 0.5)));
    }
    Routine StopSelf() {
        steps.push_back("before");
        co_await NextFrame();
        // Stopping doesn't cut off the code that is running: the body goes on to its next co_await
        // and is not resumed from there.
        StopRoutines("StopSelf");
        steps.push_back("after-stop-call");
        co_await NextFrame();
        steps.push_back("never");
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
    // StartRoutine finds a routine by the name given here, so a method missing from this list
    // can't be started.
    static void Describe(TypeBuilder<Runner>& type) {
        type.Method("Count", &Runner::Count)
            .Method("Wait", &Runner::Wait)
            .Method("StopSelf", &Runner::StopSelf)
            .Method("Throws", &Runner::Throws);
    }
};
TypeRegistration<Runner, Component> registration;

} // namespace

using Routines = RuntimeTest;

TEST_F(Routines, BodyRunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    auto* runner = SceneObject::Create("Runner")->AddComponent<Runner>();
    EXPECT_TRUE(runner->StartRoutine("Count", 2));
    EXPECT_EQ(runner->steps, std::vector<std::string>{"count0"});
    Frame();
    // The first frame adds "count1"; the second ends the loop, adds "done" and drops the routine.
    EXPECT_EQ(runner->steps.size(), 2u);
    Frame();
    EXPECT_EQ(runner->steps.back(), "done");
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST_F(Routines, SecondsWaitInGameTime) {
    auto* runner = SceneObject::Create("Runner")->AddComponent<Runner>();
    runner->StartRoutine("Wait", 0.1f);
    // Four frames of 0.02 make 0.08 seconds, just short of 0.1. The ten frames at scale 0 add
    // nothing, so one more normal frame reaches 0.10.
    runtime->Run(4, 0.02);
    EXPECT_EQ(runner->steps.size(), 1u);
    Time::SetTimeScale(0.0f);
    runtime->Run(10, 0.02);
    EXPECT_EQ(runner->steps.size(), 1u);
    Time::SetTimeScale(1.0f);
    runtime->Run(1, 0.02);
    EXPECT_EQ(runner->steps.back(), "waited@10");
}

TEST_F(Routines, StoppedByNameAndByDeactivation) {
    SceneObject* object = SceneObject::Create("Runner");
    auto* runner = object->AddComponent<Runner>();
    runner->StartRoutine("Count", 100);
    runner->StartRoutine("Count", 100);
    runner->StartRoutine("Wait", 10.0f);
    runner->StopRoutines("Count");
    Frame();
    EXPECT_EQ(runtime->Routines().Count(), 1u);
    // The three steps are "count0" twice and "waiting", all written at the start. Stopping by name
    // ends both Count routines and leaves Wait.
    EXPECT_EQ(runner->steps.size(), 3u);

    object->SetActive(false);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
    object->SetActive(true);
    // Eleven seconds would be enough for the ten-second wait, so an unchanged step list shows that
    // reactivation doesn't revive it.
    runtime->RunFor(11.0, 0.5);
    EXPECT_EQ(runner->steps.size(), 3u); // the wait never resumed
}

TEST_F(Routines, ARoutineCanStopItselfAndExceptionsAreLogged) {
    auto* runner = SceneObject::Create("Runner")->AddComponent<Runner>();
    runner->StartRoutine("StopSelf");
    runner->StartRoutine("Throws");
    // Three frames give StopSelf the chance to reach "never" if the stop had failed.
    runtime->Run(3, 0.02);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"before", "after-stop-call"}));
    EXPECT_TRUE(Log::Contains("Routine 'Throws' of Runner on 'Runner' failed: routine broke"));
}

TEST_F(Routines, StartingOnAnInactiveObjectWarnsAndStartsNothing) {
    SceneObject* object = SceneObject::Create("Runner");
    auto* runner = object->AddComponent<Runner>();
    object->SetActive(false);
    EXPECT_FALSE(runner->StartRoutine("Count", 1));
    EXPECT_TRUE(runner->steps.empty());
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_FALSE(runner->StartRoutine("Nope"));
}

TEST_F(Routines, DestroyingTheComponentEndsItsRoutines) {
    SceneObject* object = SceneObject::Create("Runner");
    object->AddComponent<Runner>()->StartRoutine("Count", 100);
    Object::Destroy(object);
    // The count is checked after a frame has passed, not straight after Destroy.
    Frame();
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}
