/*
 * Steps frames of chosen length and checks when a settings component rebuilds the navigation
 * surface beside it. The fixture puts both on one ground object with a refresh switch and a
 * period, and the tests then read the component's timer and the surface's updating flag after a
 * frame. They cover a single build with refreshing off, the timer's wrap, a period of zero and an
 * object without a surface.
 */
#include "Template/NavMeshSettings.h"
#include "support/GameFixture.h"

#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"

using namespace Engine;

namespace {

class NavRefresh : public GameTests::GameTest {
protected:
    /// A ground of 10 x 10 with the surface first on its object, so the surface's update (which takes
    /// finished builds in) runs before the settings' update in a frame.
    NavMeshSettings& Make(bool isUpdate, float timeUpdate) {
        SceneObject* ground = SceneObject::Create("Ground");
        ground->AddComponent<BoxCollider>()->size = {10.0f, 0.2f, 10.0f};
        surface = ground->AddComponent<NavMeshSurface>();
        auto* settings = ground->AddComponent<NavMeshSettings>();
        settings->_isUpdate = isUpdate;
        settings->_timeUpdate = timeUpdate;
        return *settings;
    }
    NavMeshSurface* surface = nullptr;
};

} // namespace

TEST_F(NavRefresh, BuildsOnceBeforeTheFirstFrame) {
    NavMeshSettings& settings = Make(false, 1.0f);
    EXPECT_FALSE(surface->HasData());
    Frame();
    EXPECT_EQ(settings._surface.Get(), surface);
    EXPECT_TRUE(surface->HasData());
    EXPECT_FALSE(Navigation::FindPath({-3.0f, 0.1f, -3.0f}, {3.0f, 0.1f, 3.0f}).empty());
    // Twenty frames of 0.4 end two steps into a cycle of three, so a running timer would read 0.8
    // here and not happen to be back at 0.
    runtime->Run(20, 0.4);
    EXPECT_EQ(settings._timerUpdate, 0.0f); // not refreshing: the timer never runs
    EXPECT_FALSE(surface->IsUpdating());
}

TEST_F(NavRefresh, RefreshesAtTheThirdFrameOfFourTenthsAndDropsTheRemainder) {
    NavMeshSettings& settings = Make(true, 1.0f);
    // The third step reaches 1.2, past the period of 1, and the timer restarts at 0 instead of
    // keeping 0.2.
    const float expected[] = {0.4f, 0.8f, 0.0f, 0.4f, 0.8f, 0.0f};
    for (int frame = 0; frame < 6; ++frame) {
        Frame(0.4);
        EXPECT_FLOAT_EQ(settings._timerUpdate, expected[frame]) << "frame " << frame + 1;
        // A refresh starts a background build, which the surface takes in at a later frame.
        if (frame == 0 || frame == 1) {
            EXPECT_FALSE(surface->IsUpdating()) << "frame " << frame + 1;
        }
        // Frames 4 and 5 go unchecked: the build begun at frame 3 may or may not have been taken
        // in by then.
        if (frame == 2 || frame == 5) {
            EXPECT_TRUE(surface->IsUpdating()) << "frame " << frame + 1;
        }
    }
}

TEST_F(NavRefresh, APeriodOfZeroRefreshesEveryFrame) {
    NavMeshSettings& settings = Make(true, 0.0f);
    for (int frame = 0; frame < 4; ++frame) {
        Frame(0.02);
        EXPECT_EQ(settings._timerUpdate, 0.0f);
        EXPECT_TRUE(surface->IsUpdating()) << "frame " << frame + 1;
    }
    runtime->Run(50, 0.02);
    EXPECT_TRUE(surface->HasData());
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(NavRefresh, WithoutASurfaceItWarnsAndDoesNothing) {
    auto* settings = SceneObject::Create("Bare")->AddComponent<NavMeshSettings>();
    settings->_isUpdate = true;
    runtime->Run(3, 0.02);
    EXPECT_TRUE(Log::Contains("NavMeshSettings: There is no NavMeshSurface on 'Bare'"));
    // One warning after three frames: it is not repeated each frame.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
}
