/*
 * Checks that a screen point turns into a ray from the main camera and yields the nearest box
 * between the clip planes. The tests place a camera and boxes, then ask Physics for a pick without
 * running a frame in between, so new colliders and changed camera settings have to count at once.
 * The screen size is static state shared by all cameras, which is why the fixture puts 1080 x 1920
 * back after each test.
 */
#include "engine/camera/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "support/RuntimeFixture.h"

using namespace Engine;
using namespace EngineTests;

namespace {
// The collider keeps its default size, a unit cube around the position, so a box at z = 5 has its
// front face at z = 4.5.
SceneObject* MakeBox(const std::string& name, const Vector3& position) {
    SceneObject* object = SceneObject::Create(name);
    object->GetTransform().SetPosition(position);
    object->AddComponent<BoxCollider>();
    return object;
}
} // namespace

class PhysicsPicking : public RuntimeTest {
protected:
    void TearDown() override {
        Camera::SetScreenSize(1080, 1920);
        RuntimeTest::TearDown();
    }
    Camera* MakeCamera(const Vector3& position, const Vector3& euler) {
        SceneObject* object = SceneObject::Create("Camera");
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetEulerAngles(euler);
        Camera* camera = object->AddComponent<Camera>();
        camera->isMain = true;
        return camera;
    }
    // Half of 1080 x 1920, so it is the middle only while a test leaves the screen size alone.
    static constexpr Vector2 Centre{540, 960};
};

TEST_F(PhysicsPicking, ScreenCentrePicksTheNearestObjectInFront) {
    MakeCamera({0, 0, 0}, {0, 0, 0});
    SceneObject* front = MakeBox("Front", {0, 0, 5});
    MakeBox("Behind", {0, 0, 8});
    MakeBox("BehindTheCamera", {0, 0, -5});
    EXPECT_EQ(Physics::PickFromScreen(Centre), front);
    EXPECT_EQ(Physics::PickFromScreen(Centre, LayerMask::Nothing()), nullptr);
    EXPECT_EQ(Physics::PickFromScreen(Vector2{0, 0}), nullptr) << "the corner sees past the boxes";
    RaycastHit hit;
    ASSERT_TRUE(Physics::PickFromScreen(Centre, hit));
    // With the near plane at 0.3 and the front face at 4.5 the distance is 4.2, not the 4.5
    // measured from the camera.
    EXPECT_NEAR(hit.distance, 4.5f - 0.3f, 1e-4f) << "the ray starts on the near plane";
}

TEST_F(PhysicsPicking, OffCentrePointsPickWhatIsDrawnThere) {
    Camera* camera = MakeCamera({0, 6, -6}, {45, 0, 0}); // looking down at the origin
    Camera::SetScreenSize(1920, 1080);
    SceneObject* left = MakeBox("Left", {-3, 0, 0});
    SceneObject* right = MakeBox("Right", {3, 0, 0});
    SceneObject* middle = MakeBox("Middle", {0, 0, 0});
    for (SceneObject* object : {left, right, middle}) {
        SCOPED_TRACE(object->Name());
        // Projecting an object's position and picking at the result must lead back to that object,
        // so the two conversions have to be inverses, here with a tilted camera and a wide screen.
        Vector3 screen = camera->WorldToScreenPoint(object->GetTransform().Position());
        EXPECT_EQ(Physics::PickFromScreen(Vector2(screen)), object);
    }
    EXPECT_LT(camera->WorldToScreenPoint(left->GetTransform().Position()).x, 960.0f) << "-X is on the left";
}

TEST_F(PhysicsPicking, OnlyWhatLiesBetweenTheClipPlanesIsPicked) {
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    // The box spans z = 24.5 to 25.5: a far plane at 20 stops short of it, one at 30 takes it in,
    // and a near plane at 26 starts behind it.
    camera->SetFarClipPlane(20.0f);
    MakeBox("BeyondFar", {0, 0, 25});
    EXPECT_EQ(Physics::PickFromScreen(Centre), nullptr);
    camera->SetFarClipPlane(30.0f);
    EXPECT_NE(Physics::PickFromScreen(Centre), nullptr);
    camera->SetNearClipPlane(26.0f);
    EXPECT_EQ(Physics::PickFromScreen(Centre), nullptr) << "the near plane is past the box's front";
}

TEST_F(PhysicsPicking, WithoutACameraNothingIsPickedAndItSaysWhy) {
    MakeBox("Box", {0, 0, 5});
    EXPECT_EQ(Physics::PickFromScreen(Centre), nullptr);
    EXPECT_TRUE(Log::Contains("no enabled camera"));
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    camera->SetEnabled(false);
    EXPECT_EQ(Physics::PickFromScreen(Centre), nullptr);
    camera->SetEnabled(true);
    EXPECT_NE(Physics::PickFromScreen(Centre), nullptr);
    // The camera is enabled again by now, so the null result comes from the NaN coordinate alone.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Physics::PickFromScreen(Vector2{nan, 0}), nullptr);
}
