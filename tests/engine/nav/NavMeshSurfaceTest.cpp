/*
 * Runs a navigation surface inside a live scene, from colliders to path queries. The fixture lays
 * out a floor, a wall that must be avoided and a second wall on a layer that is not collected. The
 * tests build at once, rebuild in the background while frames run, and build with nothing to
 * collect.
 */
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "support/RuntimeFixture.h"

#include <chrono>
#include <thread>

using namespace Engine;
using namespace EngineTests;

namespace {

// Starting at 1 makes an empty or single-point path measure zero without subtracting from an
// unsigned size.
float PathLength(const std::vector<Vector3>& path) {
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i)
        length += glm::distance(path[i - 1], path[i]);
    return length;
}

class NavSurface : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        SceneObject* ground = SceneObject::Create("Ground");
        surface = ground->AddComponent<NavMeshSurface>();
        auto* floor = ground->AddComponent<BoxCollider>();
        floor->size = {20, 1, 20};
        // Half the 1 m thickness below the origin puts the walkable top at y = 0, the height used
        // by the queries.
        floor->center = {0, -0.5f, 0};
        obstacle = SceneObject::Create("Wall", ground);
        obstacle->AddComponent<BoxCollider>()->size = {12, 3, 1};
        obstacle->GetTransform().SetPosition({-3, 1.5f, 0});
        ignored = SceneObject::Create("Decoration", ground);
        ignored->SetLayer(5);
        ignored->AddComponent<BoxCollider>()->size = {20, 3, 1};
        // This wall spans the floor's full width between the start at z = -5 and the goal at z =
        // 5. Were its layer collected, no path could exist.
        ignored->GetTransform().SetPosition({0, 1.5f, 4});
        surface->collectLayers = 1; // layer 0 only
    }
    NavMeshSurface* surface = nullptr;
    SceneObject* obstacle = nullptr;
    SceneObject* ignored = nullptr;
};

} // namespace

TEST_F(NavSurface, BuildsFromItsCollidersAndPathsAroundTheObstacle) {
    ASSERT_TRUE(surface->BuildNavMesh());
    std::vector<Vector3> path = Navigation::FindPath({-5, 0, -5}, {-5, 0, 5});
    ASSERT_GE(path.size(), 3u);
    EXPECT_GT(PathLength(path), 11.0f); // around the wall's free end at x = 3, not through it
    for (const Vector3& corner : path)
        EXPECT_FALSE(corner.x < 3.0f && std::fabs(corner.z) < 0.5f);
}

TEST_F(NavSurface, ABackgroundUpdateIsSwappedInLaterAndTheOldMeshAnswersUntilThen) {
    ASSERT_TRUE(surface->BuildNavMesh());
    float before = PathLength(surface->FindPath({-5, 0, -5}, {-5, 0, 5}));
    obstacle->GetTransform().SetPosition({30, 1.5f, 0}); // off the floor: the way is straight now
    surface->UpdateNavMesh();
    EXPECT_NEAR(PathLength(surface->FindPath({-5, 0, -5}, {-5, 0, 5})), before, 1e-3f);
    // The new mesh arrives only while frames run, so the loop alternates short waits with Frame()
    // and gives up after 500 rounds; the assertion below then reports the missing swap.
    for (int i = 0; i < 500 && surface->SwapCount() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame();
    }
    ASSERT_EQ(surface->SwapCount(), 1);
    // With the wall gone the straight way is 10 m.
    EXPECT_LT(PathLength(surface->FindPath({-5, 0, -5}, {-5, 0, 5})), 10.5f);
}

TEST_F(NavSurface, NothingToCollectIsAnError) {
    surface->collectLayers = 0;
    EXPECT_FALSE(surface->BuildNavMesh());
    EXPECT_TRUE(Log::Contains("no enabled collider on the collected layers"));
    EXPECT_TRUE(Navigation::FindPath({0, 0, 0}, {1, 0, 1}).empty());
}
