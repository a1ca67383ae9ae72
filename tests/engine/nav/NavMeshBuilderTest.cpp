/*
 * Builds navigation meshes from small floors, boxes and walls, then judges them by the paths and
 * sampled points they return. Most tests run the geometry through the fixture's build helper and
 * query the resulting data between two fixed points 20 m apart, so a path's length tells a
 * straight walk from a detour. The last tests feed the builder bad input or a raised stop flag and
 * expect null with a reason, either in the log or in the caller's string.
 */
#include "engine/nav/NavMeshBuilder.h"
#include "engine/services/Log.h"

#include "engine/nav/NavTestHelpers.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace NavTest;

namespace {

class NavMeshBuilderTest : public ::testing::Test {
protected:
    // The log is reached through static calls and shared between tests, so entries left by an
    // earlier one would upset the exact error counts below.
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
    }
    void TearDown() override { Log::SetEcho(true); }

    // ASSERT macros cannot be used in a function that returns a value, so a failed build is
    // recorded here and the pointer is still returned. Callers must check it for null before
    // querying.
    static std::shared_ptr<const NavMeshData> BuildOrFail(const NavGeometry& geometry,
                                                          const NavBuildSettings& settings = {}) {
        std::shared_ptr<const NavMeshData> data = NavMeshBuilder::Build(geometry, settings);
        EXPECT_TRUE(data && data->IsValid());
        return data;
    }
};

const Vector3 Start(-10, 0, 0);
const Vector3 End(10, 0, 0);

// The ASSERT leaves this helper, not the calling test, and keeps front() and back() from being
// read on an empty path. Height is not compared.
void ExpectEndsNear(const std::vector<Vector3>& path, const Vector3& start, const Vector3& end) {
    ASSERT_GE(path.size(), 2u);
    EXPECT_NEAR(path.front().x, start.x, 0.3f);
    EXPECT_NEAR(path.front().z, start.z, 0.3f);
    EXPECT_NEAR(path.back().x, end.x, 0.3f);
    EXPECT_NEAR(path.back().z, end.z, 0.3f);
}

} // namespace

TEST_F(NavMeshBuilderTest, PathGoesAroundObstaclesTallerThanTheClimb) {
    struct Case {
        const char* name;
        Vector3 halfExtents;
        float yaw;
    };
    // Lower than the agent, taller than the agent (its enclosed floor must not count), and turned.
    const Case cases[] = {
        {"low box", {3, 0.5f, 3}, 0}, {"tall box", {3, 2, 3}, 0}, {"turned box", {3, 1, 3}, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<const NavMeshData> data = BuildOrFail(FloorWithBox({0, 0, 0}, c.halfExtents, c.yaw));
        if (!data) continue;
        std::vector<Vector3> path = data->FindPath(Start, End);
        ExpectEndsNear(path, Start, End);
        EXPECT_GT(path.size(), 2u);
        // The straight line is 20 m, so a path through the box would stay below this 20.5 m limit,
        // while rounding a 3 m half extent costs more than 21 m.
        EXPECT_GT(PathLength(path), glm::distance(Start, End) + 0.5f);
        // The mesh keeps the agent's radius from the box; allow a cell of rounding.
        Vector2 keepOut(c.halfExtents.x + 0.3f, c.halfExtents.z + 0.3f);
        // With an agent radius of 0.5 m the mesh starts about 3.5 m from the centre of a 3 m half
        // extent; testing against 3.3 m leaves 0.2 m of slack. The yaw turns the tested rectangle
        // with the box.
        EXPECT_EQ(FirstSegmentCrossing(path, {0, 0, 0}, keepOut, c.yaw), "");
    }
}

TEST_F(NavMeshBuilderTest, StepsWithinTheClimbAreWalkedOver) {
    std::shared_ptr<const NavMeshData> data = BuildOrFail(FloorWithBox({0, 0, 0}, {3, 0.15f, 3}));
    ASSERT_TRUE(data);
    std::vector<Vector3> path = data->FindPath(Start, End);
    ExpectEndsNear(path, Start, End);
    // The box is only 0.3 m high. Going round it would take more than 21 m, so a length under 20.5
    // m shows that the path crosses the top.
    EXPECT_LT(PathLength(path), glm::distance(Start, End) + 0.5f);
}

TEST_F(NavMeshBuilderTest, FloorSplitByAWallHasNoPathAcross) {
    // The floor ends at 20 m, so a half length of 21 m makes the wall overhang both edges and
    // leaves no gap to slip through.
    NavGeometry geometry = FloorWithBox({0, 0, 0}, {0.5f, 1.5f, 21});
    std::shared_ptr<const NavMeshData> data = BuildOrFail(geometry);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->FindPath(Start, End).empty());
    // Both halves are still walkable, so the empty path is about reachability.
    EXPECT_TRUE(data->SamplePosition(Start, 0.5f).has_value());
    EXPECT_TRUE(data->SamplePosition(End, 0.5f).has_value());
    ExpectEndsNear(data->FindPath(Start, {-10, 0, 15}), Start, {-10, 0, 15});
}

TEST_F(NavMeshBuilderTest, EndpointsOffTheMeshGiveNoPath) {
    std::shared_ptr<const NavMeshData> data = BuildOrFail(Floor());
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->FindPath(Start, {10, 0, 60}).empty()); // beyond the floor
    EXPECT_TRUE(data->FindPath(Start, {10, 10, 0}).empty()); // high above it
    EXPECT_TRUE(data->FindPath({10, -10, 0}, End).empty());  // below it
    EXPECT_EQ(data->FindPath(Start, End).size(), 2u);        // straight across an open floor
}

// Box tops are walkable islands the floor cannot reach; inside a box there is no mesh at all.
TEST_F(NavMeshBuilderTest, BoxTopsAreSeparateIslandsAndBoxInteriorsAreNotWalkable) {
    std::shared_ptr<const NavMeshData> data = BuildOrFail(FloorWithBox({0, 0, 0}, {4, 1.25f, 4}));
    ASSERT_TRUE(data);
    std::optional<Vector3> top = data->SamplePosition({0, 2.5f, 0}, 0.5f);
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(top->y, 2.5f, 0.25f);
    // The box top is 2.5 m up and the open floor starts 4 m away, both outside the 1 m reach, so a
    // hit here could only come from mesh inside the box.
    EXPECT_FALSE(data->SamplePosition({0, 0, 0}, 1.0f).has_value());
    // An unreachable goal must give an empty path, not one that stops at the nearest reachable
    // point.
    EXPECT_TRUE(data->FindPath(Start, {0, 2.5f, 0}).empty());
}

TEST_F(NavMeshBuilderTest, SamplePositionFindsTheNearestPointWithinTheDistance) {
    std::shared_ptr<const NavMeshData> data = BuildOrFail(Floor());
    ASSERT_TRUE(data);
    std::optional<Vector3> onFloor = data->SamplePosition({3, 0.6f, -4}, 1.0f);
    ASSERT_TRUE(onFloor.has_value());
    EXPECT_NEAR(onFloor->x, 3.0f, 1e-3f);
    EXPECT_NEAR(onFloor->z, -4.0f, 1e-3f);
    EXPECT_NEAR(onFloor->y, 0.0f, 0.2f);
    // Height counts towards the distance: the point is right above the floor, but 1.5 m exceeds
    // the 1 m reach.
    EXPECT_FALSE(data->SamplePosition({3, 1.5f, -4}, 1.0f).has_value());
    // The mesh keeps the agent radius (0.5 m) from the floor edge, rounded up to whole cells, so a point
    // 0.6 m past the edge is more than 1.1 m from it.
    EXPECT_FALSE(data->SamplePosition({20.6f, 0, 0}, 1.0f).has_value());
    // The mesh ends at 19.5 m or a little before, at least 1.1 m from the query, so a 2 m reach
    // finds it where 1 m did not.
    std::optional<Vector3> nearEdge = data->SamplePosition({20.6f, 0, 0}, 2.0f);
    ASSERT_TRUE(nearEdge.has_value());
    EXPECT_GT(nearEdge->x, 19.0f);
    EXPECT_LE(nearEdge->x, 19.5f);
    EXPECT_NEAR(nearEdge->z, 0.0f, 1e-3f);
}

TEST_F(NavMeshBuilderTest, FailuresReturnNullAndLogTheReason) {
    NavGeometry badIndex = Floor();
    badIndex.AddTriangle(0, 1, 99);
    NavGeometry nonFinite = Floor();
    // No triangle uses this vertex, yet the build must still refuse it: the whole vertex list has
    // to be finite.
    nonFinite.AddVertex({std::nanf(""), 0, 0});
    NavGeometry wallOnly;
    // The quad lies in the plane z = 0 and is vertical, so its triangles are valid input but too
    // steep to walk on.
    wallOnly.AddQuad({0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0});
    NavBuildSettings zeroCell;
    zeroCell.cellSize = 0.0f;
    NavBuildSettings steep;
    steep.agentMaxSlope = 90.0f;

    struct Case {
        const char* name;
        NavGeometry geometry;
        NavBuildSettings settings;
        const char* reason;
    };
    const Case cases[] = {
        {"empty geometry", NavGeometry{}, {}, "no triangles"},
        {"index out of range", badIndex, {}, "vertex index 99 is out of range"},
        {"non-finite vertex", nonFinite, {}, "non-finite"},
        {"no walkable surface", wallOnly, {}, "no walkable surface"},
        {"zero cell size", Floor(), zeroCell, "cell size"},
        {"slope out of range", Floor(), steep, "slope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing for each case makes the count of exactly one error belong to this build alone.
        Log::ClearEntries();
        EXPECT_EQ(NavMeshBuilder::Build(c.geometry, c.settings), nullptr);
        EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
        EXPECT_TRUE(Log::Contains("NavMeshBuilder"))
            << (Log::Entries().empty() ? "" : Log::Entries().back().text);
        EXPECT_TRUE(Log::Contains(c.reason)) << (Log::Entries().empty() ? "" : Log::Entries().back().text);

        // The thread-safe overload reports the same reason without touching the log.
        Log::ClearEntries();
        std::string error;
        EXPECT_EQ(NavMeshBuilder::Build(c.geometry, c.settings, error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(Log::Entries().size(), 0u);
    }
}

TEST_F(NavMeshBuilderTest, StopRequestCancelsTheBuild) {
    // The flag is raised before the build starts, so the result does not depend on timing and no
    // second thread is needed.
    std::atomic<bool> stop{true};
    std::string error;
    EXPECT_EQ(NavMeshBuilder::Build(Floor(), {}, error, &stop), nullptr);
    EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
}
