// The collider tree must answer every query exactly as the walk over all colliders does.
#include "engine/mesh/MeshShapes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "support/RuntimeFixture.h"

#include <random>
#include <sstream>

using namespace Engine;
using namespace EngineTests;

namespace {

// One query's whole answer, as text, so a mismatch shows both sides.
std::string Describe(const RaycastHit& hit) {
    // Reads through the hit's scene object, so it needs a hit that a query has filled in.
    std::ostringstream out;
    out << hit.GetSceneObject()->Name() << "@" << hit.distance << " n(" << hit.normal.x << "," << hit.normal.y
        << "," << hit.normal.z << ") t" << hit.triangleIndex;
    return out.str();
}

// Results are written in the order the queries return them, so two answers holding the same hits
// in a different order compare as different. Floats are printed at the stream's default six
// significant digits, which is the precision of the comparison.
std::string Answers(const Ray& ray, float maxDistance, LayerMask mask, TriggerQuery triggers,
                    const Vector3& center, float radius) {
    std::ostringstream out;
    RaycastHit hit;
    // The condition runs before either branch, so Describe sees the filled hit, and a miss prints
    // "-" without reading it.
    out << "first: " << (Physics::Raycast(ray, maxDistance, mask, hit, triggers) ? Describe(hit) : "-");
    out << " | all:";
    for (const RaycastHit& each : Physics::RaycastAll(ray, maxDistance, mask, triggers))
        out << " " << Describe(each);
    out << " | sphere:";
    for (const Collider* collider : Physics::OverlapSphere(center, radius, mask, triggers))
        out << " " << collider->Name();
    return out.str();
}

} // namespace

// Fixture that answers each query twice, once per mode of the global switch in Physics, and
// compares the texts.
class BroadPhase : public RuntimeTest {
protected:
    void TearDown() override {
        // The switch is static and outlives the test, so it is set back on even when a test ended
        // between the two halves of ExpectSame.
        Physics::UseBroadPhase(true);
        RuntimeTest::TearDown();
    }
    // Runs the same queries through the walk and through the tree.
    void ExpectSame(const Ray& ray, float maxDistance = Physics::Infinity,
                    LayerMask mask = LayerMask::Everything(), TriggerQuery triggers = TriggerQuery::Collide,
                    Vector3 center = Vector3(0.0f), float radius = 1.0f) {
        // The walk goes first and the tree second, so the tree is left switched on and a direct
        // Physics call after ExpectSame goes through it.
        Physics::UseBroadPhase(false);
        std::string walked = Answers(ray, maxDistance, mask, triggers, center, radius);
        Physics::UseBroadPhase(true);
        std::string tree = Answers(ray, maxDistance, mask, triggers, center, radius);
        // A mismatch is recorded without ending the test, so the later queries still run and are
        // still counted.
        EXPECT_EQ(tree, walked);
        ++compared;
    }
    static BoxCollider* Box(const std::string& name, const Vector3& position) {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        return object->AddComponent<BoxCollider>();
    }
    // Counts ExpectSame calls. GoogleTest builds a new fixture for each test, so it starts at zero
    // every time.
    int compared = 0;
};

// Changes between queries that a stale tree would get wrong, each checked against the walk.
TEST_F(BroadPhase, FollowsChangesToTheCollidersBetweenQueries) {
    struct Case {
        const char* name;
        std::function<void(BoxCollider& a, BoxCollider& b)> change;
    };
    // Runs along the z axis, through the centres of both boxes as each case first places them.
    const Ray ray{{0, 0, -10}, {0, 0, 1}};
    const std::vector<Case> cases = {
        {"equal boxes tie to the first enabled",
         [](BoxCollider&, BoxCollider& b) {
             b.GetTransform().SetPosition({0, 0, 0});
         }},
        {"the nearer box moves off the ray",
         [](BoxCollider& a, BoxCollider&) {
             a.GetTransform().SetPosition({5, 0, 0});
         }},
        {"moved and its pose read back before the query",
         [](BoxCollider& a, BoxCollider&) {
             a.GetTransform().SetPosition({0, 3, 0});
             (void)a.GetTransform().Position(); // the world pose is clean again by the query
         }},
        {"its parent moves it onto the ray",
         [](BoxCollider& a, BoxCollider&) {
             SceneObject* parent = SceneObject::Create("Parent");
             parent->GetTransform().SetPosition({0, 0, 0});
             a.GetSceneObject().SetParent(parent, false);
             // Set after SetParent, so the local position is known whatever the reparenting did to
             // it. With the parent at x = -20, A ends at world x = 20 - 20 = 0 and z = -2, a place
             // it reaches only through the parent's move.
             a.GetTransform().SetLocalPosition({20, 0, -2});
             parent->GetTransform().SetPosition({-20, 0, 0});
         }},
        {"a box grows by its size field alone",
         [](BoxCollider& a, BoxCollider&) {
             a.GetTransform().SetPosition({3, 0, 0});
             // Eight wide around x = 3 spans x from -1 to 7, so the box covers the ray at x = 0
             // although its centre is off it. No transform changes with this assignment.
             a.size = {8, 1, 1};
         }},
        {"the centre field shifts it",
         [](BoxCollider& a, BoxCollider&) {
             // Moves the shape from z = -2 to z = -2 + 4 = 2, exactly onto B, so this case also
             // compares how the two paths order a tie.
             a.center = {0, 0, 4};
         }},
        {"disabled, then enabled again",
         [](BoxCollider& a, BoxCollider&) {
             a.SetEnabled(false);
             a.SetEnabled(true);
         }},
        {"deactivated", [](BoxCollider& a, BoxCollider&) { a.GetSceneObject().SetActive(false); }},
        {"turned into a trigger", [](BoxCollider& a, BoxCollider&) { a.isTrigger = true; }},
        {"moved to another layer", [](BoxCollider& a, BoxCollider&) { a.GetSceneObject().SetLayer(7); }},
        {"flattened to nothing, then given a size",
         [](BoxCollider& a, BoxCollider&) {
             a.GetTransform().SetLocalScale({0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* a = Box("A", {0, 0, -2});
        BoxCollider* b = Box("B", {0, 0, 2});
        ExpectSame(ray); // the tree is built here, before the change
        c.change(*a, *b);
        ExpectSame(ray);
        ExpectSame(ray, Physics::Infinity, LayerMask::Everything(), TriggerQuery::Ignore);
        // The ray stops at z = -10 + 9.5 = -0.5, beyond A's centre but short of B's, and the mask
        // admits only layer 7, which the layer case gives to A.
        ExpectSame(ray, 9.5f, LayerMask(1u << 7));
        // Gives the flattened box its volume back, after queries have already seen it at zero
        // scale.
        a->GetTransform().SetLocalScale({1, 1, 1});
        ExpectSame(ray);
        // Goes through the roots rather than a and b because one case puts A under an extra
        // parent. The next case must start with just its own two boxes.
        for (const auto& root : runtime->ActiveScene().Roots())
            Object::Destroy(root.get());
        Frame();
    }
}

// The tree looks at no transform while none of the colliders' moved: a move from above, after a
// query saw the pose clean, must still reach it, also when another reader takes the new pose first.
TEST_F(BroadPhase, NoticesACollidersAncestorMovingIt) {
    SceneObject* grandparent = SceneObject::Create("Grandparent");
    SceneObject* parent = SceneObject::Create("Parent", grandparent);
    BoxCollider* a = Box("A", {0, 0, -2});
    a->GetSceneObject().SetParent(parent, true);
    Box("B", {0, 0, 2});
    const Ray ray{{0, 0, -10}, {0, 0, 1}};
    ExpectSame(ray);
    // Only the top of the chain moves. A follows to x = 5 while B, which has no parent, stays on
    // the ray.
    grandparent->GetTransform().SetPosition({5, 0, 0});
    ExpectSame(ray);
    grandparent->GetTransform().SetPosition({0, 0, 0});
    (void)a->GetTransform().LocalToWorldMatrix(); // clean again before the query
    ExpectSame(ray);
    RaycastHit hit;
    // Comparing the two paths can't show an error they share, so this also pins the expected name.
    // ASSERT stops here on a miss, before hit is read.
    ASSERT_TRUE(Physics::Raycast(ray, Physics::Infinity, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.GetSceneObject()->Name(), "A");
}

// Random scenes of boxes, spheres and meshes, changed at random between rounds of queries.
TEST_F(BroadPhase, RandomScenesGiveTheWalksAnswers) {
    // The fixed seed repeats the same run on a given standard library. Adding, removing or
    // reordering draws changes every scene and query after that point.
    std::mt19937 random(1234);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    auto chance = [&](float p) { return uniform(0.0f, 1.0f) < p; };
    std::shared_ptr<const Mesh> cube = std::make_shared<const Mesh>(MeshShapes::Box({1, 1, 1}));
    std::shared_ptr<const Mesh> ball = std::make_shared<const Mesh>(MeshShapes::Sphere(0.5f, 8, 4));
    std::vector<Collider*> colliders;
    int made = 0;
    auto add = [&] {
        // The running number makes each name unique, so the compared text tells tied colliders
        // apart.
        SceneObject* object = SceneObject::Create(std::string("C").append(std::to_string(made++)));
        Transform& transform = object->GetTransform();
        // Coarse positions make exact ties between equal shapes likely.
        transform.SetPosition(
            {std::round(uniform(-6, 6)), std::round(uniform(-6, 6)), std::round(uniform(-6, 6))});
        if (chance(0.5f)) transform.SetEulerAngles({uniform(0, 360), uniform(0, 360), uniform(0, 360)});
        transform.SetLocalScale({uniform(0.3f, 2), uniform(0.3f, 2), uniform(0.3f, 2)});
        // Layers 0 to 2, the same range the query masks below pick from.
        object->SetLayer(static_cast<int>(random() % 3));
        Collider* collider = nullptr;
        switch (random() % 3) {
        case 0:
            collider = object->AddComponent<BoxCollider>();
            break;
        case 1:
            collider = object->AddComponent<SphereCollider>();
            break;
        default:
            auto* mesh = object->AddComponent<MeshCollider>();
            mesh->SetMesh(chance(0.5f) ? cube : ball);
            collider = mesh;
        }
        collider->isTrigger = chance(0.2f);
        colliders.push_back(collider);
    };
    for (int i = 0; i < 80; ++i)
        add();
    for (int round = 0; round < 12; ++round) {
        for (int query = 0; query < 40; ++query) {
            Vector3 origin{uniform(-10, 10), uniform(-10, 10), uniform(-10, 10)};
            // Rounding makes zero components common, giving many rays parallel to an axis or a
            // plane. Three small draws such as 0.3, -0.4 and 0.2 all round to zero, which is no
            // direction, hence the replacement below.
            Vector3 toward{std::round(uniform(-3, 3)), std::round(uniform(-3, 3)),
                           std::round(uniform(-3, 3))};
            if (toward == Vector3(0.0f)) toward = {0, 0, 1};
            float maxDistance = chance(0.3f) ? uniform(0, 12) : Physics::Infinity;
            LayerMask mask = chance(0.3f) ? LayerMask(1u << (random() % 3)) : LayerMask::Everything();
            TriggerQuery triggers = chance(0.5f) ? TriggerQuery::Ignore : TriggerQuery::Collide;
            // Halving the origin keeps the sphere's centre within 5 of zero on each axis, inside
            // the region of 6 where colliders are placed.
            ExpectSame({origin, toward}, maxDistance, mask, triggers, origin * 0.5f, uniform(0, 3));
        }
        // Change a few colliders in ways the tree has to notice.
        for (int change = 0; change < 10 && !colliders.empty(); ++change) {
            // The same collider may be picked more than once in a round. Nothing in this test
            // destroys an object, so the stored pointers stay usable.
            Collider* collider = colliders[random() % colliders.size()];
            switch (random() % 6) {
            case 0:
                collider->GetTransform().Translate({uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)});
                break;
            case 1:
                collider->SetEnabled(!collider->IsEnabled());
                break;
            case 2:
                collider->GetSceneObject().SetActive(!collider->GetSceneObject().ActiveSelf());
                break;
            case 3:
                // Exactly one of the three casts matches. Size and radius are plain fields written
                // with no setter call, and the radius may come out as low as zero.
                if (auto* box = dynamic_cast<BoxCollider*>(collider)) box->size *= uniform(0.5f, 2);
                if (auto* sphere = dynamic_cast<SphereCollider*>(collider)) sphere->radius = uniform(0, 1.5f);
                if (auto* mesh = dynamic_cast<MeshCollider*>(collider))
                    mesh->SetMesh(mesh->GetMesh() == cube ? ball : cube);
                break;
            case 4:
                collider->isTrigger = !collider->isTrigger;
                break;
            default:
                add();
                break;
            }
        }
    }
    // Proves that the loops really ran every comparison: 12 rounds of 40 queries make 480.
    EXPECT_EQ(compared, 12 * 40);
}
