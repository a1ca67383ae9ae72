#include "engine/core/ComponentCast.h"

#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {

struct Speaker {
    virtual ~Speaker() = default;
    virtual int Say() const = 0;
};
struct Counter {
    virtual ~Counter() = default;
    int count = 0;
};
// The interfaces lie at offsets other than 0 from the component part.
class Loud : public Component, public Counter, public Speaker {
public:
    int Say() const override { return 7; }
};
class Louder : public Loud {
public:
    int Say() const override { return 9; }
};
class Quiet : public Component {};

} // namespace

using ComponentCasts = RuntimeTest;

TEST_F(ComponentCasts, LookupsFindSubtypesAndInterfacesTheSameWayEveryTime) {
    SceneObject* object = SceneObject::Create("Object");
    Quiet* quiet = object->AddComponent<Quiet>();
    Louder* louder = object->AddComponent<Louder>();
    Loud* loud = object->AddComponent<Loud>();
    for (int pass = 0; pass < 2; ++pass) { // the first pass fills the cache, the second reads it
        SCOPED_TRACE(pass);
        EXPECT_EQ(object->GetComponent<Quiet>(), quiet);
        EXPECT_EQ(object->GetComponent<Loud>(), louder); // a subtype matches, in component order
        Speaker* speaker = object->GetComponent<Speaker>();
        ASSERT_EQ(speaker, static_cast<Speaker*>(louder));
        EXPECT_EQ(speaker->Say(), 9);
        EXPECT_EQ(object->GetComponents<Speaker>(),
                  (std::vector<Speaker*>{static_cast<Speaker*>(louder), static_cast<Speaker*>(loud)}));
        EXPECT_EQ(object->GetComponent<Counter>(), static_cast<Counter*>(louder));
        EXPECT_EQ(ComponentCast::To<Speaker>(quiet), nullptr);
        EXPECT_EQ(ComponentCast::To<Louder>(loud), nullptr);
        EXPECT_EQ(ComponentCast::To<Speaker>(nullptr), nullptr);
    }
}

namespace {
class Silent : public Component {};
class Ticking : public Silent {
public:
    int updates = 0, lateUpdates = 0, physicsSteps = 0;

protected:
    void OnUpdate() override { ++updates; }
    void OnLateUpdate() override { ++lateUpdates; }
    void OnPhysicsStep() override { ++physicsSteps; }
};
} // namespace

using FrameSteps = RuntimeTest;

// The empty per-frame defaults stop being called once seen to run; a subtype with its own code,
// enabled before or after, keeps every call.
TEST_F(FrameSteps, TypesWithoutCodeForAStepAreSkippedAndOthersStillRunIt) {
    SceneObject* object = SceneObject::Create("Object");
    object->AddComponent<Silent>();
    Ticking* early = object->AddComponent<Ticking>();
    Frame();
    EXPECT_EQ(SceneObject::Create("Probe")->AddComponent<Silent>()->Type().steps, 0);
    Ticking* late = SceneObject::Create("Late")->AddComponent<Ticking>();
    for (int i = 0; i < 3; ++i)
        Frame(0.02);
    EXPECT_EQ(early->updates, 4);
    EXPECT_EQ(early->lateUpdates, 4);
    EXPECT_GE(early->physicsSteps, 3);
    EXPECT_EQ(late->updates, 3);
    EXPECT_EQ(late->lateUpdates, 3);
    EXPECT_EQ(late->Type().steps, Component::AllSteps);
}
