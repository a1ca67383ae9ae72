/*
 * Checks that an anchored UI element follows a world object as the main camera sees it. The
 * fixture sets up a camera, a target and a tag on a canvas; each test moves or removes the target,
 * runs a frame so that the anchor can react, and reads the tag's position back. The camera's own
 * projection supplies the expected values.
 */
#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/services/Log.h"
#include "engine/ui/ScreenAnchor.h"
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine;
using EngineTests::UiTest;

class ScreenAnchorTest : public UiTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, as the objects below are created in what it prepares.
        UiTest::SetUp();
        SceneObject* cameraObject = SceneObject::Create("Camera");
        camera = cameraObject->AddComponent<Camera>();
        camera->isMain = true;
        target = SceneObject::Create("Head");
        SceneObject* canvas = MakeCanvas();
        tag = MakeElement("Tag", canvas, {0, 0}, {200, 80});
        anchor = tag->AddComponent<ScreenAnchor>();
        anchor->target = &target->GetTransform();
    }
    Vector2 TagPosition() { return RectOf(*tag).anchoredPosition; }

    Camera* camera = nullptr;
    SceneObject* target = nullptr;
    SceneObject* tag = nullptr;
    ScreenAnchor* anchor = nullptr;
};

TEST_F(ScreenAnchorTest, SitsWhereTheCameraSeesTheTargetAndLeavesWhenItIsBehind) {
    struct Case {
        const char* what;
        Vector3 target;
        Vector3 offset;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 5}, {0, 0, 0}},
        {"off to the upper right", {1, 0.5f, 4}, {0, 0, 0}},
        {"lifted by the offset", {-1, 0, 6}, {0, 0.8f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target->GetTransform().SetPosition(c.target);
        anchor->worldOffset = c.offset;
        Frame();
        // The default screen is the reference resolution, so screen pixels are canvas units.
        Vector3 expected = camera->WorldToScreenPoint(c.target + c.offset);
        EXPECT_NEAR(TagPosition().x, expected.x, 0.01f);
        EXPECT_NEAR(TagPosition().y, expected.y, 0.01f);
        EXPECT_EQ(RectOf(*tag).anchorMin, Vector2(0, 0));
    }
    target->GetTransform().SetPosition({0, 0, -3});
    // The tag was on the screen in the last case, so this frame has to move it away actively and
    // not just skip it.
    Frame();
    EXPECT_LT(TagPosition().x, -10000.0f) << "a point behind the camera is not drawn over the screen";
}

TEST_F(ScreenAnchorTest, WithoutATargetWarnsOnceAndStays) {
    anchor->target = {};
    RectOf(*tag).anchoredPosition = {12, 34};
    Frame();
    // The second frame shows that the warning is given once and not repeated every frame.
    Frame();
    EXPECT_EQ(TagPosition(), Vector2(12, 34));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
}

} // namespace
