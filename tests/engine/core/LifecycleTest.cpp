/*
 * Pins down the order in which a Runtime drives components through Create, Enable, Start, Update,
 * Disable and Destroy. Probe and LateProbe append tag.Step entries to the shared Calls() log, and
 * the tests compare that log after adding, toggling, destroying or loading objects and after
 * running frames. Create and Enable run at once when an object becomes active in the live scene,
 * Start waits for the next frame, and destruction and scene loads take effect at a frame's end.
 * The log accumulates, so tests clear it where earlier steps do not matter.
 */
#include "support/RuntimeFixture.h"

#include <algorithm>

using namespace Engine;
using namespace EngineTests;
using ::testing::ElementsAre;

namespace {
TypeRegistration<Probe, Component> probeRegistration;
TypeRegistration<LateProbe, Probe> lateProbeRegistration;
} // namespace

using LifecycleSteps = RuntimeTest;

TEST_F(LifecycleSteps, SceneLoadRunsCreationAndEnablingByOrderThenHierarchy) {
    auto scene = std::make_unique<Scene>("Level");
    // First is the earlier root, yet its LateProbe has order 1, so it runs after both order-0
    // probes: a, b, late1, late2. Within one component Enable follows Create directly, before the
    // next component is created.
    auto first = MakeObject<LateProbe>("First", "late1");
    first->AdoptChild(MakeObject("Child", "a"));
    scene->Add(std::move(first));
    auto second = MakeObject("Second", "b");
    second->AddComponent<LateProbe>()->tag = "late2";
    scene->Add(std::move(second));

    runtime->ReplaceScene(std::move(scene));
    EXPECT_THAT(Calls(), ElementsAre("a.Create", "a.Enable", "b.Create", "b.Enable", "late1.Create",
                                     "late1.Enable", "late2.Create", "late2.Enable"));

    Calls().clear();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("a.Start", "b.Start", "late1.Start", "late2.Start", "a.Update",
                                     "b.Update", "late1.Update", "late2.Update"));
}

TEST_F(LifecycleSteps, BatchStartedInsideCreationRunsCompletelyBeforeItReturns) {
    // The inactive hierarchy holds an order-1 component; activating it from an order-0 creation
    // step runs that whole batch inside the step, before the outer batch goes on.
    auto scene = std::make_unique<Scene>("Level");
    auto hidden = std::make_unique<SceneObject>("Hidden");
    hidden->AddComponent<LateProbe>()->tag = "hiddenLate";
    hidden->AdoptChild(MakeObject("HiddenChild", "hiddenChild"));
    hidden->SetActive(false);
    SceneObject* hiddenRaw = scene->Add(std::move(hidden));

    auto opener = MakeObject("Opener", "opener");
    opener->GetComponent<Probe>()->onCreate = [hiddenRaw](Probe&) {
        hiddenRaw->SetActive(true);
        // Marks the moment SetActive returns. In the expected log it comes after
        // hiddenLate.Enable, which shows that the nested order-1 step did not wait for the outer
        // order-0 steps still to come.
        Calls().push_back("opener.returned");
    };
    scene->Add(std::move(opener));
    scene->Add(MakeObject("After", "after"));
    auto late = MakeObject<LateProbe>("Late", "late");
    scene->Add(std::move(late));

    runtime->ReplaceScene(std::move(scene));
    EXPECT_THAT(Calls(),
                ElementsAre("opener.Create", "hiddenChild.Create", "hiddenChild.Enable", "hiddenLate.Create",
                            "hiddenLate.Enable", "opener.returned", "opener.Enable", "after.Create",
                            "after.Enable", "late.Create", "late.Enable"));
}

TEST_F(LifecycleSteps, DisabledComponentOnActiveObjectIsCreatedButNotEnabledOrStarted) {
    auto object = std::make_unique<SceneObject>("Object");
    Probe* probe = object->AddComponent<Probe>();
    // Disabled before the object joins the scene; disabling it later would log an Enable and a
    // Disable first.
    probe->SetEnabled(false);
    GetScene().Add(std::move(object));
    Frame();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("probe.Create"));

    probe->SetEnabled(true);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("probe.Create", "probe.Enable", "probe.Start", "probe.Update"));
}

TEST_F(LifecycleSteps, PendingStartWaitsAcrossADeactivation) {
    SceneObject* object = GetScene().Add(MakeObject("Object", "p"));
    object->SetActive(false); // before its first frame boundary
    Frame();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("p.Create", "p.Enable", "p.Disable"));

    Calls().clear();
    // Start was still owed, so it now follows the second Enable at the next frame, with p.Update
    // in the same frame.
    object->SetActive(true);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("p.Enable", "p.Start", "p.Update"));
    Calls().clear();
    object->SetActive(false);
    object->SetActive(true);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("p.Disable", "p.Enable", "p.Update")); // started once only
}

TEST_F(LifecycleSteps, ComponentsBecomingPendingDuringTheStartPassStartInTheSamePass) {
    SceneObject* object = GetScene().Add(MakeObject("Object", "first"));
    object->GetComponent<Probe>()->onStart = [](Probe& self) {
        auto added = std::make_unique<Probe>();
        // Set before the hand-over: AddComponent on a live object runs Create and Enable inside
        // the call, and both log under the tag.
        added->tag = "added";
        self.GetSceneObject().AddComponent(std::move(added));
    };
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("first.Create", "first.Enable", "first.Start", "added.Create",
                                     "added.Enable", "added.Start", "first.Update", "added.Update"));
}

TEST_F(LifecycleSteps, StartsRunByOrderThenByEnablingOrder) {
    SceneObject* late = GetScene().Add(MakeObject<LateProbe>("Late", "late"));
    SceneObject* b = GetScene().Add(MakeObject("B", "b", false));
    SceneObject* a = GetScene().Add(MakeObject("A", "a", false));
    // Activated in the reverse of the order in which they were added, so a.Start before b.Start
    // shows that enabling order counts. The late probe was enabled before both but starts last
    // because its order is 1.
    a->SetActive(true);
    b->SetActive(true);
    (void)late;
    Calls().clear();
    Frame();
    EXPECT_THAT(Calls(),
                ElementsAre("a.Start", "b.Start", "late.Start", "a.Update", "b.Update", "late.Update"));
}

TEST_F(LifecycleSteps, EnablingAgainMovesAComponentToTheEndOfItsUpdateGroup) {
    auto* a = GetScene().Add(MakeObject("A", "a"))->GetComponent<Probe>();
    GetScene().Add(MakeObject("B", "b"));
    Frame();
    // a was added and enabled first; leaving and rejoining puts it behind b.
    a->SetEnabled(false);
    a->SetEnabled(true);
    Calls().clear();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("b.Update", "a.Update"));
}

TEST_F(LifecycleSteps, DeactivatingAParentDisablesChildrenAndDestroyRunsDisableThenDestroy) {
    SceneObject* parent = GetScene().Add(MakeObject("Parent", "parent"));
    parent->AdoptChild(MakeObject("Child", "child"));
    Frame();
    Calls().clear();
    parent->SetActive(false);
    EXPECT_THAT(Calls(), ElementsAre("parent.Disable", "child.Disable"));
    // The child is inactive through its parent while its own flag stays true, which is why
    // reactivating the parent brings it back.
    EXPECT_FALSE(parent->Child(0)->ActiveInHierarchy());
    EXPECT_TRUE(parent->Child(0)->ActiveSelf());

    // Active again, so the destruction below has to run Disable before Destroy. Both Disables come
    // before the first Destroy, and the objects still get their Update in the frame they die in.
    parent->SetActive(true);
    Calls().clear();
    Object::Destroy(parent);
    EXPECT_TRUE(Calls().empty()); // deferred to the end of the frame
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("parent.Update", "child.Update", "parent.Disable", "child.Disable",
                                     "parent.Destroy", "child.Destroy"));
    EXPECT_TRUE(GetScene().Roots().empty());
}

TEST_F(LifecycleSteps, NeverActivatedComponentsGetNoDestroyStep) {
    SceneObject* object = GetScene().Add(MakeObject("Hidden", "hidden", false));
    Object::Destroy(object);
    Frame();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LifecycleSteps, DestroyedObjectsReadNullThroughEveryRefAndClassWideSlot) {
    static Ref<Probe> instance; // a class-wide slot
    SceneObject* object = GetScene().Add(MakeObject("Object", "p"));
    Probe* probe = object->GetComponent<Probe>();
    instance = probe;
    Ref<Probe> ref = probe;
    Ref<Component> asBase = ref;
    Ref<SceneObject> objectRef = object;
    Ref<Transform> transform = &object->GetTransform();

    Object::Destroy(object);
    EXPECT_TRUE(ref && objectRef); // still valid within the frame
    EXPECT_TRUE(object->IsDestroying());
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(asBase);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(transform);
    EXPECT_FALSE(instance);
    EXPECT_EQ(instance, nullptr);

    // A new object in the freed slot does not revive old references.
    SceneObject* next = GetScene().Add(MakeObject("Next", "n"));
    EXPECT_FALSE(objectRef);
    EXPECT_TRUE(Ref<SceneObject>(next));
}

TEST_F(LifecycleSteps, DestroyingAComponentLeavesItsObject) {
    SceneObject* object = GetScene().Add(MakeObject("Object", "p"));
    Ref<Probe> probe = object->GetComponent<Probe>();
    Object::Destroy(probe.Get());
    Frame();
    EXPECT_FALSE(probe);
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(object->Components().size(), 1u); // the transform
}

TEST_F(LifecycleSteps, ExceptionsInStepsAreLoggedAndTheFrameGoesOn) {
    SceneObject* object = GetScene().Add(MakeObject("Thrower", "t"));
    object->GetComponent<Probe>()->onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
    GetScene().Add(MakeObject("Other", "other"));
    Frame();
    EXPECT_TRUE(Log::Contains("EngineTests.Probe.OnUpdate on 'Thrower' failed: boom"));
    // Other was added after the thrower, so its single update shows that the pass continued past
    // the exception.
    EXPECT_EQ(GetScene().Find("Other")->GetComponent<Probe>()->updates, 1);
}

TEST_F(LifecycleSteps, LookupsMatchSubtypesAndSkipInactiveDescendants) {
    SceneObject* root = GetScene().Add(std::make_unique<SceneObject>("Root"));
    // Placed first among the children so that a search in hierarchy order would meet it first: the
    // default search must skip it and find grandchild, while passing true returns it. For Probe
    // the counts are 2 (shown, grandchild) and 3 with hidden, since a LateProbe counts as a Probe.
    SceneObject* hidden = root->AdoptChild(MakeObject<LateProbe>("Hidden", "hidden", false));
    SceneObject* shown = root->AdoptChild(MakeObject("Shown", "shown"));
    SceneObject* grandchild = shown->AdoptChild(MakeObject<LateProbe>("Grandchild", "grandchild"));

    EXPECT_EQ(root->GetComponentInChildren<LateProbe>(), grandchild->GetComponent<LateProbe>());
    EXPECT_EQ(root->GetComponentInChildren<LateProbe>(true), hidden->GetComponent<LateProbe>());
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 3u);
    EXPECT_EQ(GetScene().FindFirst<LateProbe>(), grandchild->GetComponent<LateProbe>());
    // The upward search starts at the object itself, so it returns grandchild's own probe and not
    // the one on shown.
    EXPECT_EQ(grandchild->GetComponentInParent<Probe>(), grandchild->GetComponent<Probe>());
    EXPECT_EQ(GetScene().Find("Root/Shown/Grandchild"), grandchild);
    EXPECT_EQ(grandchild->Path(), "Root/Shown/Grandchild");
    EXPECT_EQ(TypeRegistry::Ensure(typeid(LateProbe)).name, "EngineTests.LateProbe");
}

TEST_F(LifecycleSteps, TemplatesNeverRun) {
    auto detached = MakeObject("Template", "template");
    detached->SetActive(false);
    detached->SetActive(true);
    Frame();
    EXPECT_TRUE(Calls().empty());
    GetScene().Add(std::move(detached));
    EXPECT_THAT(Calls(), ElementsAre("template.Create", "template.Enable"));
}

TEST_F(LifecycleSteps, SceneLoadUnloadsByDisablingEverythingThenDestroying) {
    GetScene().Add(MakeObject("A", "a"));
    GetScene().Add(MakeObject("B", "b"));
    runtime->SetSceneBuilder([](const std::string& name) -> std::unique_ptr<Scene> {
        if (name != "Next") {
            Log::Error("no scene " + name);
            return nullptr;
        }
        auto scene = std::make_unique<Scene>(name);
        scene->Add(MakeObject("C", "c"));
        return scene;
    });
    Frame();
    runtime->LoadScene("Missing");
    Frame();
    EXPECT_EQ(GetScene().Roots().size(), 2u); // unknown name: the current scene stays
    Calls().clear();
    // Only requested here; the switch happens at the end of the next Frame(), after a last update
    // of a and b. The old scene is disabled as a whole, then destroyed as a whole, and only then
    // is c created. c.Start is absent because it waits for the following frame.
    runtime->LoadScene("Next");
    EXPECT_EQ(runtime->ActiveSceneName(), "Untitled"); // not before the end of the frame
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("a.Update", "b.Update", "a.Disable", "b.Disable", "a.Destroy",
                                     "b.Destroy", "c.Create", "c.Enable"));
    EXPECT_EQ(runtime->ActiveSceneName(), "Next");
}

// A component enabled again by an update is not updated after its OnEnable in that pass, whatever
// its group lies before, at or after the enabler's; it is in the next frame's.
TEST_F(LifecycleSteps, ComponentsEnabledDuringAnUpdatePassWaitForTheNextWhateverTheirOrder) {
    struct Case {
        const char* name;
        bool enablerLate, targetLate; // LateProbe (order 1) or Probe (order 0)
    };
    const Case cases[] = {
        {"later group", false, true},
        {"same group, after the enabler", false, false},
        {"earlier group", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old runtime must be gone before the new one is built; assigning directly would
        // construct the new one first and have two alive at once.
        runtime.reset();
        runtime = std::make_unique<Runtime>();
        auto make = [&](bool late, const char* name, const char* tag) {
            return late ? GetScene().Add(MakeObject<LateProbe>(name, tag))->GetComponent<Probe>()
                        : GetScene().Add(MakeObject(name, tag))->GetComponent<Probe>();
        };
        Probe* enabler = make(c.enablerLate, "Enabler", "enabler");
        Probe* target = make(c.targetLate, "Target", "target");
        // Gets both starts and first updates out of the way, so the measured frame holds only
        // updates and the toggle.
        Frame();
        bool toggled = false;
        // Holds references to this iteration's locals, so frames on this runtime may run only
        // within the iteration. The flag limits the toggle to the first call; without it the last
        // frame would toggle the target again.
        enabler->onUpdate = [&](Probe&) {
            if (toggled) return;
            toggled = true;
            target->SetEnabled(false);
            target->SetEnabled(true);
        };
        Calls().clear();
        Frame();
        // The search starts at the Enable entry because an earlier Update is legitimate: in the
        // earlier-group case the order-0 target has updated before the order-1 enabler toggles it.
        const auto enabled = std::find(Calls().begin(), Calls().end(), "target.Enable");
        // Without an Enable entry the next check would search an empty range and pass for nothing.
        ASSERT_NE(enabled, Calls().end());
        EXPECT_EQ(std::find(enabled, Calls().end(), "target.Update"), Calls().end());
        Calls().clear();
        Frame();
        EXPECT_NE(std::find(Calls().begin(), Calls().end(), "target.Update"), Calls().end());
    }
}
