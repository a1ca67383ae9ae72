#include "engine/math/Rotation.h"
#include "support/RuntimeFixture.h"
#include "support/VectorExpect.h"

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
    ExpectNear(child->GetTransform().LocalScale(), {0.5f, 0.5f, 0.5f});
    // (5,0,0) - (1,2,3) = (4,-2,-3); undo the yaw of 90 and the scale of 2.
    ExpectNear(child->GetTransform().LocalPosition(), {1.5f, -1.0f, 2.0f});

    child->SetParent(nullptr, false);
    ExpectNear(child->GetTransform().Position(), {1.5f, -1.0f, 2.0f});
    EXPECT_EQ(GetScene().Roots().back().get(), child);
}

TEST_F(Transforms, SetParentRefusesCycles) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B", a);
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDeactivates) {
    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->SetActive(false);
    SceneObject* object = SceneObject::Create("Object");
    object->AddComponent<Probe>()->tag = "p";
    object->SetParent(hidden);
    EXPECT_FALSE(object->ActiveInHierarchy());
    EXPECT_EQ(Calls().back(), "p.Disable");
}

TEST_F(Transforms, RotateAroundLookAtAndTranslate) {
    Transform& t = SceneObject::Create("Camera")->GetTransform();
    t.SetPosition({0, 1, -2});
    t.LookAt({0, 1, 0});
    ExpectNear(t.Forward(), {0, 0, 1});
    t.RotateAround({0, 1, 0}, Vectors::Up, 90);
    ExpectNear(t.Position(), {-2, 1, 0});
    ExpectNear(t.Forward(), {1, 0, 0}); // still looking at the centre
    EXPECT_NEAR(t.EulerAngles().y, 90.0f, 1e-3f);
    t.Translate({0, 0, 1}); // along its own forward
    ExpectNear(t.Position(), {-1, 1, 0});
    t.Translate({0, 1, 0}, Space::World);
    ExpectNear(t.Position(), {-1, 2, 0});
    t.SetEulerAngles({-30, -90, 0});
    EXPECT_NEAR(t.EulerAngles().x, 330.0f, 1e-3f);
    EXPECT_NEAR(t.EulerAngles().y, 270.0f, 1e-3f);
}
