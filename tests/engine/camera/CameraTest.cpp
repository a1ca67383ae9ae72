/*
 * Pins down the camera's mapping between world points, screen pixels and rays, then the choice of
 * the main camera and the reading of camera fields from JSON content. The projection tests place a
 * camera in a known pose and compare its point, ray and matrix calls with hand-worked values and
 * with one another, so a change to one path alone shows up as a disagreement. The screen size is
 * static on Camera and so outlives a test, which is why the fixture puts it back after each one.
 */
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/data/ContentReader.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "support/RuntimeFixture.h"
#include "support/VectorExpect.h"

using namespace Engine;
using namespace EngineTests;

namespace {

using EngineTests::ExpectNear;

// The euler angles are in degrees, and the name appears only in failure traces.
struct Pose {
    const char* name;
    Vector3 position;
    Vector3 euler;
};

// The identity pose alone would hide mistakes in rotation order or in the use of position. The
// last pose turns about three axes at once and sits away from the origin, so both matter there.
const std::vector<Pose>& Poses() {
    static const std::vector<Pose> poses{
        {"identity", {0, 0, 0}, {0, 0, 0}},
        {"turned right", {1, 2, 3}, {0, 90, 0}},
        {"looking down", {0, 10, 0}, {90, 0, 0}},
        {"rolled and tilted", {-4, 1, 7}, {-20, 135, 30}},
    };
    return poses;
}

} // namespace

class CameraProjection : public RuntimeTest {
protected:
    // Without this reset, a test that sets 1000 x 500 would change the aspect seen by the next
    // one. The bad-settings test expects 1080 x 1920 without setting it first.
    void TearDown() override {
        Camera::SetScreenSize(1080, 1920);
        RuntimeTest::TearDown();
    }
    Camera* MakeCamera(const std::string& name = "Camera") {
        return SceneObject::Create(name)->AddComponent<Camera>();
    }
    static void Place(Camera& camera, const Pose& pose) {
        camera.GetTransform().SetPosition(pose.position);
        camera.GetTransform().SetEulerAngles(pose.euler);
    }
};

TEST_F(CameraProjection, ScreenCentreRayRunsAlongForwardFromTheNearPlane) {
    Camera* camera = MakeCamera();
    camera->SetNearClipPlane(0.5f);
    for (const Pose& pose : Poses()) {
        SCOPED_TRACE(pose.name);
        Place(*camera, pose);
        Ray ray = camera->ScreenPointToRay(Camera::ScreenSize() * 0.5f);
        Vector3 forward = camera->GetTransform().Forward();
        ExpectNear(ray.direction, forward);
        // Rays start on the near plane, not at the eye, so the origin lies 0.5 units ahead of the
        // camera's position.
        ExpectNear(ray.origin, pose.position + forward * 0.5f);
    }
}

TEST_F(CameraProjection, ScreensNarrowerThanTheFitShapeKeepItsWidthOfViewAndSeeMoreAboveAndBelow) {
    Camera* camera = MakeCamera();
    camera->SetFieldOfView(60.0f);
    // The camera sits at the origin without rotation, so these points are also view-space points.
    // With tan 30 = 0.577, the top edge is at y = 0.577 and the side edge at x = 0.577 * 9 / 16 =
    // 0.325.
    const Vector3 side(std::tan(30.0f * Mathf::Deg2Rad) * 9.0f / 16.0f, 0.0f, 1.0f); // the 9:16 edge at depth 1
    const Vector3 top(0.0f, std::tan(30.0f * Mathf::Deg2Rad), 1.0f);
    struct Case {
        int width, height;
        float sideX;   // where the 9:16 screen's right edge lands, as a share of the width
        float topY;    // where its top edge lands, as a share of the height
    };
    // At 1080 x 2340 the old top edge lands at 0.5 + 0.5 * 0.821 = 0.910 of the height. At 1440 x
    // 1920 the old right edge lands at 0.5 + 0.5 * 0.75 = 0.875 of the width.
    const Case cases[] = {
        {1080, 1920, 1.0f, 1.0f},
        {1080, 2340, 1.0f, 0.5f + 0.5f * 1920.0f / 2340.0f}, // taller: same sides, more sky and floor
        {1440, 1920, 0.5f + 0.5f * 1080.0f / 1440.0f, 1.0f}, // wider: same top, more at the sides
    };
    for (const Case& c : cases) {
        Camera::SetScreenSize(c.width, c.height);
        Vector3 right = camera->WorldToScreenPoint(side), up = camera->WorldToScreenPoint(top);
        EXPECT_NEAR(right.x / c.width, c.sideX, 1e-4f) << c.width << " x " << c.height;
        EXPECT_NEAR(up.y / c.height, c.topY, 1e-4f) << c.width << " x " << c.height;
        // The ray and the matrix agree with the projection.
        Ray ray = camera->ScreenPointToRay(Vector2(right.x, right.y));
        // With the eye at the origin, the direction towards a point is just that point normalized.
        ExpectNear(ray.direction, glm::normalize(side));
        Vector4 clip = camera->ProjectionMatrix() * camera->ViewMatrix() * Vector4(top, 1.0f);
        // A share of the height from 0 to 1 becomes a clip coordinate from -1 to 1, so 0.910
        // should give about 0.821.
        EXPECT_NEAR(clip.y / clip.w, 2.0f * c.topY - 1.0f, 1e-4f);
    }
}

TEST_F(CameraProjection, KnownPointsLandOnKnownPixels) {
    Camera::SetScreenSize(1000, 500);
    Camera* camera = MakeCamera();
    camera->SetFieldOfView(90.0f); // tan 45 = 1: at depth d the screen spans y +-d and x +-2d
    struct Case {
        Vector3 world;
        Vector3 screen;
    };
    // For (4, 2, 2) the half spans at depth 2 are 4 across and 2 up, so the point lands on the top
    // right corner, (1000, 500). For (1, 0, 1) the half width is 2, so x is 0.5 + 0.5 * 1 / 2 =
    // 0.75 of 1000, or 750.
    for (const Case& c : std::vector<Case>{
             {{0, 0, 2}, {500, 250, 2}},
             {{4, 2, 2}, {1000, 500, 2}},
             {{-4, -2, 2}, {0, 0, 2}},
             {{1, 0, 1}, {750, 250, 1}},   // +X is right on screen
             {{0, 1, 1}, {500, 500, 1}},   // +Y is up
             {{0, 0, -3}, {500, 250, -3}}, // behind: negative depth
         }) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.world.x, c.world.y, c.world.z}));
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 1e-3f);
    }
    EXPECT_FLOAT_EQ(Camera::Aspect(), 2.0f);
}

TEST_F(CameraProjection, WorldAndScreenRoundTripAndAgreeWithTheMatrices) {
    Camera* camera = MakeCamera();
    camera->SetFieldOfView(50.0f);
    camera->SetFarClipPlane(200.0f);
    // Depths must stay between the near plane at 0.3 and the far plane at 200 for the clip checks
    // below to hold. The last offset is off screen on purpose of the numbers: at depth 0.6 the
    // half width is 0.6 * tan 25 * 9 / 16 = 0.157, less than 0.2, so the round trip is also tested
    // beyond the right edge.
    const std::vector<Vector3> offsets{{0, 0, 5}, {1.5f, -2, 8}, {-3, 4, 20}, {0.2f, 0.1f, 0.6f}};
    for (const Pose& pose : Poses()) {
        SCOPED_TRACE(pose.name);
        Place(*camera, pose);
        const Transform& transform = camera->GetTransform();
        Matrix4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
        for (const Vector3& offset : offsets) {
            Vector3 world = transform.Position() + transform.Rotation() * offset; // in front of it
            Vector3 screen = camera->WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, offset.z, 1e-4f);
            ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-3f);

            // The ray through that pixel passes through the point.
            Ray ray = camera->ScreenPointToRay(Vector2(screen));
            // Measured from the ray's own origin on the near plane. The point lies deeper than
            // that plane, so the difference is never zero and can be normalized.
            Vector3 toPoint = world - ray.origin;
            ExpectNear(glm::normalize(toPoint), ray.direction, 1e-4f);

            // The matrices put it on the same pixel, with depth inside the clip range.
            Vector4 clip = viewProjection * Vector4(world, 1.0f);
            // Dividing by w applies the perspective. The result runs from -1 to 1 across the
            // screen, and the checks below rescale it to pixels.
            Vector3 ndc = Vector3(clip) / clip.w;
            Vector2 size = Camera::ScreenSize();
            EXPECT_NEAR((ndc.x + 1) * 0.5f * size.x, screen.x, 0.05f);
            EXPECT_NEAR((ndc.y + 1) * 0.5f * size.y, screen.y, 0.05f);
            EXPECT_GT(ndc.z, -1.0f);
            EXPECT_LT(ndc.z, 1.0f);
            // The view matrix undoes the camera's placement and keeps +Z as forward, so it must
            // give back the offset with its sign of z unchanged.
            ExpectNear(Vector3(camera->ViewMatrix() * Vector4(world, 1.0f)), offset, 1e-3f);
        }
    }
    // Depth maps the near plane to -1 and the far plane to +1 after the divide by w.
    Vector4 nearClip = camera->ProjectionMatrix() * Vector4(0, 0, camera->NearClipPlane(), 1);
    Vector4 farClip = camera->ProjectionMatrix() * Vector4(0, 0, camera->FarClipPlane(), 1);
    EXPECT_NEAR(nearClip.z / nearClip.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farClip.z / farClip.w, 1.0f, 1e-4f);
}

TEST_F(CameraProjection, BadSettingsAreRefusedOrClampedWithAWarning) {
    Camera* camera = MakeCamera();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void()> change;
        float fieldOfView, nearPlane, farPlane;
    };
    // The rows share one camera and run in order, so each expects what earlier rows left behind.
    // The first clamps 200 to 179, and 179 then stays. The fifth stores a far plane of 0.1
    // although the near plane is 0.3, and the last row still sees it.
    for (const Case& c : std::vector<Case>{
             {"wide field of view", [&] { camera->SetFieldOfView(200); }, 179, 0.3f, 1000},
             {"NaN field of view", [&] { camera->SetFieldOfView(nan); }, 179, 0.3f, 1000},
             {"zero near plane", [&] { camera->SetNearClipPlane(0); }, 179, 0.3f, 1000},
             {"negative far plane", [&] { camera->SetFarClipPlane(-5); }, 179, 0.3f, 1000},
             {"far before near", [&] { camera->SetFarClipPlane(0.1f); }, 179, 0.3f, 0.1f},
             {"screen of no pixels", [&] { Camera::SetScreenSize(0, 100); }, 179, 0.3f, 0.1f},
         }) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the count below cover this one change, so a setter that warns twice
        // fails too.
        Log::ClearEntries();
        c.change();
        EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
        EXPECT_EQ(camera->FieldOfView(), c.fieldOfView);
        EXPECT_EQ(camera->NearClipPlane(), c.nearPlane);
        EXPECT_EQ(camera->FarClipPlane(), c.farPlane);
    }
    EXPECT_EQ(Camera::ScreenSize(), Vector2(1080, 1920));
    // The far plane is still nearer than the near plane here, and even then the matrix must hold
    // no infinity or NaN.
    Matrix4 projection = camera->ProjectionMatrix();
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(std::isfinite(projection[column][row]));
    }
}

using CameraMain = RuntimeTest;

TEST_F(CameraMain, PrefersAnEnabledCameraMarkedMainElseTheFirstEnabled) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = SceneObject::Create("First")->AddComponent<Camera>();
    Camera* marked = SceneObject::Create("Marked")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    marked->isMain = true;
    EXPECT_EQ(Camera::Main(), marked);
    marked->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    marked->SetEnabled(true);
    // The component itself is enabled again by now, so this shows that an inactive object also
    // rules its camera out, despite the mark.
    marked->GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    marked->GetSceneObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), marked);
    // The disabled first camera is left out of the list, not merely passed over by Main.
    EXPECT_THAT(Camera::AllCameras(), ::testing::ElementsAre(marked));
    // Main is a static lookup, so it must not go on returning a camera from the scene that was
    // replaced.
    runtime->ReplaceScene(std::make_unique<Scene>("Next"));
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(CameraAuthoring, ContentSetsCameraVirtualCameraAndBrainFields) {
    Log::SetEcho(false);
    auto document = nlohmann::json::parse(R"({"objects": [
        {"name": "Main", "components": [
            {"type": "Engine.Camera", "fields": {"isMain": true, "fieldOfView": 40, "nearClipPlane": 0.1,
                                                 "farClipPlane": 50, "depthTextureMode": "Depth"}},
            {"type": "Engine.CameraBrain", "fields": {"blendTime": 1.25, "ignoreTimeScale": true}}]},
        {"name": "Close", "components": [{"type": "Engine.VirtualCamera", "fields": {"fieldOfView": 30}}]}]})");
    ContentReader::Result result = ContentReader::ReadObjects(document, "scenes/Cameras.json");
    // The asserts stop the test here on a failed read, before the roots are indexed below.
    ASSERT_TRUE(result.Ok()) << ::testing::PrintToString(result.errors);
    ASSERT_EQ(result.roots.size(), 2u);

    auto* camera = result.roots[0]->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isMain);
    EXPECT_EQ(camera->FieldOfView(), 40.0f);
    // 0.1 has no exact binary form, so this compares within a few float steps. Values such as 40
    // and 1.25 are exact and can be compared with plain equality.
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.1f);
    EXPECT_EQ(camera->FarClipPlane(), 50.0f);
    EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::Depth);
    auto* brain = result.roots[0]->GetComponent<CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->blendTime, 1.25f);
    EXPECT_TRUE(brain->ignoreTimeScale);
    ASSERT_NE(result.roots[1]->GetComponent<VirtualCamera>(), nullptr);
    EXPECT_EQ(result.roots[1]->GetComponent<VirtualCamera>()->fieldOfView, 30.0f);
}
