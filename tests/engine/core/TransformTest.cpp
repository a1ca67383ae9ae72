/*
 * Checks that Transform keeps local and world poses consistent when objects are moved, turned,
 * scaled and reparented. SetParent has two modes here: by default it holds the world pose and
 * recomputes the local one, and with false it holds the local values and lets the world pose
 * change. The last test recomputes the leaf's pose from the local values of the leaf and its
 * ancestors and compares it with what the cached accessors return.
 */
#include "engine/math/Rotation.h"

#include "support/RuntimeFixture.h"
#include "support/VectorExpect.h"
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

using namespace Engine;
using namespace EngineTests;

namespace {
using EngineTests::ExpectNear;
} // namespace

using Transforms = RuntimeTest;

TEST_F(Transforms, SetParentUnderARotatedScaledParentKeepsTheWorldPose) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->GetTransform().SetLocalPosition({1, 2, 3});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    SceneObject* child = SceneObject::Create("Child");
    child->GetTransform().SetPosition({5, 0, 0});
    child->GetTransform().SetEulerAngles({10, 20, 30});
    Quaternion rotation = child->GetTransform().Rotation();

    child->SetParent(parent);
    ExpectNear(child->GetTransform().Position(), {5, 0, 0});
    EXPECT_NEAR(Rotation::Angle(child->GetTransform().Rotation(), rotation), 0.0f, 0.01f);
    ExpectNear(child->GetTransform().LossyScale(), {1, 1, 1});
    // A world scale of 1 under a parent scale of 2 needs a local scale of 1 / 2.
    ExpectNear(child->GetTransform().LocalScale(), {0.5f, 0.5f, 0.5f});
    // (5,0,0) - (1,2,3) = (4,-2,-3); undo the yaw of 90 and the scale of 2.
    ExpectNear(child->GetTransform().LocalPosition(), {1.5f, -1.0f, 2.0f});

    // With false the local position (1.5, -1, 2) is kept as it is and, with no parent left,
    // becomes the world position.
    child->SetParent(nullptr, false);
    ExpectNear(child->GetTransform().Position(), {1.5f, -1.0f, 2.0f});
    EXPECT_EQ(GetScene().Roots().back().get(), child);
}

TEST_F(Transforms, SetParentRefusesCycles) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B", a);
    // b is already a child of a, so this would close a loop; the call leaves both links alone and
    // logs one error.
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDeactivates) {
    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->SetActive(false);
    SceneObject* object = SceneObject::Create("Object");
    // AddComponent already ran Create and Enable under the default tag, so only the Disable caused
    // by SetParent logs as p.
    object->AddComponent<Probe>()->tag.assign(1, 'p');
    object->SetParent(hidden);
    EXPECT_FALSE(object->ActiveInHierarchy());
    EXPECT_EQ(Calls().back(), "p.Disable");
}

TEST_F(Transforms, RotateAroundLookAtAndTranslate) {
    Transform& t = SceneObject::Create("Camera")->GetTransform();
    t.SetPosition({0, 1, -2});
    t.LookAt({0, 1, 0});
    ExpectNear(t.Forward(), {0, 0, 1});
    // The offset from the centre, (0, 0, -2), turns by 90 degrees about the y axis into (-2, 0,
    // 0), which puts the camera at (-2, 1, 0). The orientation turns by the same amount.
    t.RotateAround({0, 1, 0}, Vectors::Up, 90);
    ExpectNear(t.Position(), {-2, 1, 0});
    ExpectNear(t.Forward(), {1, 0, 0}); // still looking at the centre
    EXPECT_NEAR(t.EulerAngles().y, 90.0f, 1e-3f);
    t.Translate({0, 0, 1}); // along its own forward
    ExpectNear(t.Position(), {-1, 1, 0});
    t.Translate({0, 1, 0}, Space::World);
    ExpectNear(t.Position(), {-1, 2, 0});
    t.SetEulerAngles({-30, -90, 0});
    // Negative angles read back as their positive equivalents: -30 becomes 330 and -90 becomes
    // 270.
    EXPECT_NEAR(t.EulerAngles().x, 330.0f, 1e-3f);
    EXPECT_NEAR(t.EulerAngles().y, 270.0f, 1e-3f);
}

// World poses are cached; every way a pose or the hierarchy can change must reach what was cached
// below it. Each step reads the cached values first, then checks them against a fresh computation.
TEST_F(Transforms, CachedWorldPosesFollowEveryChangeAboveThem) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* middle = SceneObject::Create("Middle", root);
    SceneObject* leaf = SceneObject::Create("Leaf", middle);
    SceneObject* other = SceneObject::Create("Other");
    leaf->GetTransform().SetLocalPosition({0, 0, 1});
    auto fresh = [](const Transform& t) {
        Matrix4 m(1.0f);
        // Walks from the object to the root and puts each ancestor's translation * rotation *
        // scale on the left, so the outermost transform applies last. Column 3 of the product is
        // the world position.
        for (const Transform* at = &t; at; at = at->Parent())
            m = glm::translate(Matrix4(1.0f), at->LocalPosition()) * glm::mat4_cast(at->LocalRotation()) *
                glm::scale(Matrix4(1.0f), at->LocalScale()) * m;
        return Vector3(m[3]);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"root moves",
         [&] {
             root->GetTransform().SetLocalPosition({1, 2, 3});
         }},
        {"root turns",
         [&] {
             root->GetTransform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"middle scales",
         [&] {
             middle->GetTransform().SetLocalScale({2, 1, 1});
         }},
        {"middle rotation", [&] { middle->GetTransform().SetLocalRotation(Rotation::Euler(0, 0, 45)); }},
        {"root world pose",
         [&] {
             root->GetTransform().SetPositionAndRotation({-1, 0, 0}, IdentityRotation());
         }},
        {"other moves",
         [&] {
             other->GetTransform().SetLocalPosition({10, 0, 0});
         }},
        {"middle under other", [&] { middle->SetParent(other, false); }},
        {"other turns",
         [&] {
             other->GetTransform().Rotate({0, 30, 0});
         }},
        {"middle back", [&] { middle->SetParent(root, true); }},
        {"root rotates around",
         [&] {
             root->GetTransform().RotateAround({0, 0, 0}, {0, 1, 0}, 25);
         }},
        {"leaf to the root", [&] { leaf->SetParent(nullptr, false); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        (void)leaf->GetTransform().Position(); // fill the caches before the change
        (void)leaf->GetTransform().Rotation();
        step.change();
        ExpectNear(leaf->GetTransform().Position(), fresh(leaf->GetTransform()));
        Quaternion rotation = IdentityRotation();
        // Composed from local quaternions alone, so the uneven scale on middle plays no part. The
        // position check cannot stand in for this one: turning middle about z leaves the leaf, at
        // (0, 0, 1) in its space, where it was.
        for (const Transform* at = &leaf->GetTransform(); at; at = at->Parent())
            rotation = at->LocalRotation() * rotation;
        EXPECT_NEAR(Rotation::Angle(leaf->GetTransform().Rotation(), rotation), 0.0f, 0.01f);
    }
}
