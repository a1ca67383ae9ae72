/*
 * Checks that startup hooks run around the first scene load of a runtime and not around later
 * ones. A static object adds them before the tests begin, and they report through counters of this
 * namespace, which the test sets back to zero in case they were raised earlier.
 */
#include "engine/core/Scene.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {
int beforeRuns = 0;
int afterRuns = 0;
// Begins at -1 so that a hook that never ran can be told from one that saw an empty scene.
int objectsSeenAfter = -1;
struct Hooks {
    Hooks() {
        Runtime::AddStartupHook(StartupPhase::BeforeFirstSceneLoad, [] { ++beforeRuns; });
        Runtime::AddStartupHook(StartupPhase::AfterFirstSceneLoad, [] {
            ++afterRuns;
            objectsSeenAfter = static_cast<int>(Runtime::Current()->ActiveScene().Roots().size());
        });
    }
} hooks;
} // namespace

using StartupHooks = RuntimeTest;

TEST_F(StartupHooks, RunOnceEachAroundTheFirstSceneLoad) {
    beforeRuns = afterRuns = 0;
    runtime->SetSceneBuilder([](const std::string& name) {
        auto scene = std::make_unique<Scene>(name);
        scene->Add(MakeObject("Thing", name));
        return scene;
    });
    runtime->LoadScene("First");
    EXPECT_EQ(beforeRuns, 1); // before the load, which waits for the end of the frame
    EXPECT_EQ(afterRuns, 0);
    Frame();
    EXPECT_EQ(afterRuns, 1);
    EXPECT_EQ(objectsSeenAfter, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"First.Create",
                                                 "First.Enable"})); // created before the hook, not started
    runtime->LoadScene("Second");
    Frame();
    runtime->LoadScene("Third");
    Frame();
    EXPECT_EQ(beforeRuns, 1);
    EXPECT_EQ(afterRuns, 1);
}
