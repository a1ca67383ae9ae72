/*
 * Exercises the scene-wide queries in Physics: which colliders they leave out, how they order
 * results, and how they treat input they cannot use. Most tests place unit boxes along +Z and cast
 * from the origin, so a box at z is hit at z - 0.5 and the expected name tells which filter acted.
 * Changes made between queries must show in the next one, while destruction takes a Frame() to
 * complete. The last two tests need no running scene and cover layer masks and the reading of
 * collider and rigidbody fields from JSON.
 */
#include "engine/camera/Camera.h"
#include "engine/data/ContentReader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ColliderRegistry.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {

// Keeps the order of the hits, so callers can check sorting as well as content. Each hit must
// still have its object.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> names;
    for (const RaycastHit& hit : hits)
        names.push_back(hit.GetSceneObject()->Name());
    return names;
}

std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (const Collider* collider : colliders)
        names.push_back(collider->Name());
    return names;
}

// The position is set after parenting and is a world position, so a box under a parent still lands
// where the caller says.
BoxCollider* MakeBox(const std::string& name, const Vector3& position, SceneObject* parent = nullptr) {
    SceneObject* object = SceneObject::Create(name, parent);
    object->GetTransform().SetPosition(position);
    return object->AddComponent<BoxCollider>();
}

} // namespace

// BuildLine fills the scene for the tests that want the shared line; the others place their own
// boxes and must not use the pointer to the disabled one, which is null until then. The object
// owns the collider, so the pointer is good only while that object lives.
class PhysicsQueries : public RuntimeTest {
protected:
    // Boxes on the +Z axis, nearest first, each left out of queries for a different reason.
    void BuildLine() {
        disabled = MakeBox("Disabled", {0, 0, 2});
        disabled->SetEnabled(false);
        SceneObject* hiddenParent = SceneObject::Create("HiddenParent");
        MakeBox("Inactive", {0, 0, 4}, hiddenParent);
        // Only the parent is switched off. The child's own flag stays on, so it is left out purely
        // through its parent.
        hiddenParent->SetActive(false);
        MakeBox("Layer6", {0, 0, 6})->GetSceneObject().SetLayer(6);
        MakeBox("Trigger", {0, 0, 8})->isTrigger = true;
        MakeBox("Plain", {0, 0, 10});
    }
    // Returns the name instead of the hit, so a failure prints which box was found; a miss gives
    // "(none)", which no box may use as its name.
    std::string Nearest(LayerMask mask, TriggerQuery triggers = TriggerQuery::Collide) {
        RaycastHit hit;
        if (!Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, mask, hit, triggers)) return "(none)";
        return hit.GetSceneObject()->Name();
    }
    BoxCollider* disabled = nullptr;
};

// Each row strips one more box from the front of the line. With everything allowed, the disabled
// box at 2 and the inactive one at 4 are skipped and Layer6 is found; layer 0 alone leads to the
// trigger at 8, and ignoring triggers leads to the plain box at 10.
TEST_F(PhysicsQueries, RaycastHitsTheNearestColliderThatIsEnabledActiveAndInTheMask) {
    BuildLine();
    struct Case {
        const char* name;
        LayerMask mask;
        TriggerQuery triggers;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"everything", LayerMask::Everything(), TriggerQuery::Collide, "Layer6"},
             {"default layer only", LayerMask::FromLayers({0}), TriggerQuery::Collide, "Trigger"},
             {"without triggers", LayerMask::FromLayers({0}), TriggerQuery::Ignore, "Plain"},
             {"layer 6 only", LayerMask::FromLayers({6}), TriggerQuery::Collide, "Layer6"},
             {"an empty layer", LayerMask::FromLayers({3}), TriggerQuery::Collide, "(none)"},
             {"nothing", LayerMask::Nothing(), TriggerQuery::Collide, "(none)"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Nearest(c.mask, c.triggers), c.expected);
    }

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::Everything(), hit));
    // Layer6 has its centre at 6, so its near face is at 5.5. The limit of 5.4 further down stops
    // just short of it.
    EXPECT_FLOAT_EQ(hit.distance, 5.5f);
    EXPECT_EQ(hit.point, Vector3(0, 0, 5.5f));
    EXPECT_EQ(hit.normal, Vector3(0, 0, -1));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 5.4f, LayerMask::Everything(), hit))
        << "beyond max distance";
}

// The steps build on each other and cannot be reordered: each one brings a nearer box into play or
// takes the current nearest away, so the expected name changes every time.
TEST_F(PhysicsQueries, EnablingActivatingMovingAndDestroyingAreSeenByTheNextQuery) {
    BuildLine();
    disabled->SetEnabled(true);
    EXPECT_EQ(Nearest(LayerMask::Everything()), "Disabled");
    GetScene().Find("HiddenParent")->SetActive(true);
    disabled->GetSceneObject().SetActive(false);
    EXPECT_EQ(Nearest(LayerMask::Everything()), "Inactive");
    GetScene().Find("HiddenParent/Inactive")->GetTransform().SetPosition({5, 0, 0});
    EXPECT_EQ(Nearest(LayerMask::Everything()), "Layer6");
    GetScene().Find("Layer6")->SetLayer(2);
    // Layer6 still stands in front of the trigger, now on layer 2, so only a mask without that
    // layer can show that the change was seen.
    EXPECT_EQ(Nearest(LayerMask::FromLayers({0})), "Trigger");

    // The count is taken before the destruction and compared after a frame, so exactly one
    // collider has to leave the registry.
    size_t before = ColliderRegistry::Live().size();
    Object::Destroy(GetScene().Find("Trigger"));
    Frame();
    EXPECT_EQ(ColliderRegistry::Live().size(), before - 1);
    EXPECT_EQ(Nearest(LayerMask::FromLayers({0})), "Plain");
}

TEST_F(PhysicsQueries, EqualHitsGoToTheColliderEnabledFirst) {
    BoxCollider* first = MakeBox("First", {0, 0, 10});
    MakeBox("Second", {0, 0, 10});
    EXPECT_EQ(Nearest(LayerMask::Everything()), "First");
    // Disabling and enabling again sends the box to the back of the order, so the tie at the same
    // distance now goes to the other one.
    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(Nearest(LayerMask::Everything()), "Second");
}

TEST_F(PhysicsQueries, UnloadingTheSceneEmptiesTheRegistry) {
    BuildLine();
    EXPECT_FALSE(ColliderRegistry::Live().empty());
    // No frame runs between the swap and the checks, so the registry has to be empty as soon as
    // the call returns.
    runtime->ReplaceScene(std::make_unique<Scene>("Next"));
    EXPECT_TRUE(ColliderRegistry::Live().empty());
    EXPECT_EQ(Nearest(LayerMask::Everything()), "(none)");
}

TEST_F(PhysicsQueries, RaycastAllGivesOneHitPerColliderNearestFirst) {
    // Made far first, so the order can only come from sorting.
    MakeBox("Far", {0, 0, 9});
    SceneObject* ball = SceneObject::Create("Ball");
    ball->GetTransform().SetPosition({0, 0, 3});
    ball->AddComponent<SphereCollider>();
    MakeBox("Middle", {0, 0, 6})->GetSceneObject().SetLayer(4);
    MakeBox("Aside", {3, 0, 5});

    std::vector<RaycastHit> hits = Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}});
    EXPECT_THAT(Names(hits), ::testing::ElementsAre("Ball", "Middle", "Far"));
    // Must stop the test when the count is wrong, because the name check above does not and the
    // lines below index into the list.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_FLOAT_EQ(hits[0].distance, 2.5f);
    EXPECT_FLOAT_EQ(hits[2].distance, 8.5f);

    // Far's near face is at 8.5, beyond the limit of 8, while Middle's at 5.5 is within it. The
    // next check drops Middle by its layer instead.
    EXPECT_THAT(Names(Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}}, 8.0f)),
                ::testing::ElementsAre("Ball", "Middle"));
    EXPECT_THAT(Names(Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}}, Physics::Infinity,
                                          LayerMask::Everything().Without(4))),
                ::testing::ElementsAre("Ball", "Far"));
}

// The expected lists are in the order the colliders were made, not by distance: OtherLayer is only
// 0.5 away but comes after Touching at 0.95. The ball's surface is 1.4 - 0.5 = 0.9 away.
TEST_F(PhysicsQueries, OverlapSphereFindsWhatItTouches) {
    MakeBox("Near", {0, 0, 0});
    MakeBox("Touching", {1.45f, 0, 0}); // its near face is 0.95 away
    MakeBox("Far", {5, 0, 0});
    MakeBox("OtherLayer", {0, 1, 0})->GetSceneObject().SetLayer(9);
    SceneObject* ball = SceneObject::Create("Ball");
    ball->GetTransform().SetPosition({0, -1.4f, 0});
    ball->AddComponent<SphereCollider>()->isTrigger = true;

    EXPECT_THAT(Names(Physics::OverlapSphere({0, 0, 0}, 1.0f)),
                ::testing::ElementsAre("Near", "Touching", "OtherLayer", "Ball"));
    EXPECT_THAT(
        Names(Physics::OverlapSphere({0, 0, 0}, 1.0f, LayerMask::FromLayers({0}), TriggerQuery::Ignore)),
        ::testing::ElementsAre("Near", "Touching"));
    // A radius of 0.4 falls short of OtherLayer's face at 0.5. It lies wholly inside Near, which
    // shows that a sphere within a box counts as touching.
    EXPECT_THAT(Names(Physics::OverlapSphere({0, 0, 0}, 0.4f)), ::testing::ElementsAre("Near"));
}

// The box stands right in the path, so an empty answer can only come from the input being refused.
// A bad direction or origin is reported in the log, while a negative or NaN distance quietly finds
// nothing.
TEST_F(PhysicsQueries, UnusableInputHitsNothingAndSaysSo) {
    MakeBox("Box", {0, 0, 5});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        float maxDistance;
        bool warns;
    };
    for (const Case& c : std::vector<Case>{
             {"zero direction", {0, 0, 0}, {0, 0, 0}, 100.0f, true},
             {"NaN direction", {0, 0, 0}, {nan, 0, 1}, 100.0f, true},
             {"infinite origin", {0, 0, -Physics::Infinity}, {0, 0, 1}, 100.0f, true},
             {"negative max distance", {0, 0, 0}, {0, 0, 1}, -1.0f, false},
             {"NaN max distance", {0, 0, 0}, {0, 0, 1}, nan, false},
         }) {
        SCOPED_TRACE(c.name);
        Log::ClearEntries();
        RaycastHit hit;
        EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, c.maxDistance, LayerMask::Everything(), hit));
        EXPECT_TRUE(Physics::RaycastAll(Ray{c.origin, c.direction}, c.maxDistance).empty());
        // Two warnings, because Raycast and RaycastAll each log one for the same ray. The log is
        // cleared for every row, so counts do not carry over.
        EXPECT_EQ(Log::Count(LogLevel::Warning), c.warns ? 2u : 0u);
    }
    // The centre is the box's own, so any usable radius would find it.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, nan).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, -1.0f).empty());
}

// The rigidbody sits on the parent, so the collider has to find it by looking up the hierarchy.
// After the body is destroyed the old hit must read as empty rather than point at freed memory;
// the raw pointer to the part gives no such promise and is not used again.
TEST_F(PhysicsQueries, HitsKnowTheirObjectAndRigidbody) {
    SceneObject* body = SceneObject::Create("Body");
    body->AddComponent<Rigidbody>()->isKinematic = true;
    BoxCollider* part = MakeBox("Part", {0, 0, 5}, body);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.GetSceneObject(), &part->GetSceneObject());
    ASSERT_NE(part->AttachedRigidbody(), nullptr);
    EXPECT_TRUE(part->AttachedRigidbody()->isKinematic);

    Object::Destroy(body);
    Frame();
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.GetSceneObject(), nullptr);
}

TEST(PhysicsLayerMask, LayersBitsAndAuthoredForms) {
    Log::SetEcho(false);
    Log::ClearEntries();
    // Bits 6 and 0 give 0x40 + 0x01 = 0x41. Valid layers run from 0 to 31, so 40 is dropped with
    // one warning and the others are kept.
    LayerMask mask = LayerMask::FromLayers({6, 0, 40});
    EXPECT_EQ(mask.Bits(), 0x41u);
    EXPECT_TRUE(mask.Contains(6));
    EXPECT_FALSE(mask.Contains(1));
    EXPECT_FALSE(LayerMask::Everything().Contains(32));
    EXPECT_FALSE(LayerMask::Everything().Contains(-1));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u) << "layer 40 is left out";

    // A mask can be written as a number of bits or as a list of layers, and -1 sets all 32 bits.
    // The failing rows expect 7, the value held before reading, so a bad value must leave the
    // field as it was.
    struct Case {
        const char* json;
        uint32_t bits;
        bool error;
    };
    for (const Case& c : std::vector<Case>{
             {"64", 0x40u, false},
             {"[0, 6]", 0x41u, false},
             {"-1", 0xFFFFFFFFu, false},
             {"[]", 0u, false},
             {"[32]", 7u, true},
             {"\"Default\"", 7u, true},
             {"8589934592", 7u, true},
         }) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> errors;
        ReadContext context;
        context.errors = &errors;
        // Starts at a value no valid row expects, so a read that did nothing cannot pass for a
        // success.
        LayerMask read(7u);
        FieldCodec<LayerMask>::Read(read, Json::parse(c.json), context);
        EXPECT_EQ(read.Bits(), c.bits);
        EXPECT_EQ(!errors.empty(), c.error);
    }
    WriteContext write;
    // Layers 1 and 3 are bits 2 + 8 = 10. Writing always gives the number, even though a list can
    // be read.
    EXPECT_EQ(FieldCodec<LayerMask>::Write(LayerMask::FromLayers({1, 3}), write), Json(10));
}

// Reads components without a running scene. "enabled" stands beside "type" and not among the
// fields, and a field that is left out keeps its default, as the sphere's isTrigger shows.
TEST(PhysicsAuthoring, ContentSetsColliderAndRigidbodyFields) {
    Log::SetEcho(false);
    auto document = nlohmann::json::parse(R"({"objects": [{"name": "Crate", "components": [
        {"type": "Engine.BoxCollider", "fields": {"center": [0, 1, 0], "size": [2, 3, 4], "isTrigger": true}},
        {"type": "Engine.SphereCollider", "fields": {"center": [1, 0, 0], "radius": 3}},
        {"type": "Engine.MeshCollider", "enabled": false},
        {"type": "Engine.Rigidbody", "fields": {"isKinematic": true, "useGravity": false}}]}]})");
    ContentReader::Result result = ContentReader::ReadObjects(document, "scenes/Crate.json");
    ASSERT_TRUE(result.Ok()) << ::testing::PrintToString(result.errors);
    ASSERT_EQ(result.roots.size(), 1u);
    // The result owns the objects, so this reference and the component pointers taken from it last
    // only as long as the result does.
    const SceneObject& crate = *result.roots[0];

    auto* box = crate.GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->center, Vector3(0, 1, 0));
    EXPECT_EQ(box->size, Vector3(2, 3, 4));
    EXPECT_TRUE(box->isTrigger);
    auto* sphere = crate.GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->center, Vector3(1, 0, 0));
    EXPECT_EQ(sphere->radius, 3.0f);
    EXPECT_FALSE(sphere->isTrigger);
    ASSERT_NE(crate.GetComponent<MeshCollider>(), nullptr);
    EXPECT_FALSE(crate.GetComponent<MeshCollider>()->IsEnabled());
    auto* body = crate.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
}
