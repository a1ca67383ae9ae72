#include "engine/nav/NavMeshUpdater.h"
#include "engine/core/Runtime.h"
#include "engine/services/Log.h"

#include "engine/nav/NavTestHelpers.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace Engine;
using namespace NavTest;

namespace {

const Vector3 Start(-10, 0, 0);
const Vector3 End(10, 0, 0);
// FloorWithWallAt(WallNorth) leaves a gap only at z < -10, FloorWithWallAt(WallSouth) only at z > 10.
constexpr float WallNorth = 5.0f;
constexpr float WallSouth = -5.0f;

bool GoesRoundSouth(const std::vector<Vector3>& path) {
    return path.size() > 2 && MinZ(path) < -10.0f && MaxZ(path) < 1.0f;
}

bool GoesRoundNorth(const std::vector<Vector3>& path) {
    return path.size() > 2 && MaxZ(path) > 10.0f && MinZ(path) > -1.0f;
}

class NavMeshUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
    }
    void TearDown() override { Log::SetEcho(true); }

    // Polls like the game loop until the worker is done; a generous limit only guards against a hang.
    static void PollUntilIdle(NavMeshUpdater& updater) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (updater.IsUpdating() && std::chrono::steady_clock::now() < limit) {
            updater.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(updater.IsUpdating());
    }
};

} // namespace

TEST_F(NavMeshUpdaterTest, MovedObstacleGivesTheNewPathOnlyOncePollSwapsItIn) {
    NavMeshUpdater updater;
    ASSERT_TRUE(updater.BuildNow(FloorWithWallAt(WallNorth), {}));
    std::shared_ptr<const NavMeshData> old = updater.Current();
    ASSERT_TRUE(GoesRoundSouth(old->FindPath(Start, End)));

    updater.UpdateAsync(FloorWithWallAt(WallSouth), {});
    EXPECT_TRUE(updater.IsUpdating());
    // Every frame until the swap the main thread keeps querying the old mesh while the worker builds.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (updater.SwapCount() == 0 && std::chrono::steady_clock::now() < limit) {
        ASSERT_EQ(updater.Current(), old);
        ASSERT_TRUE(GoesRoundSouth(updater.Current()->FindPath(Start, End)));
        updater.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(updater.SwapCount(), 1);
    EXPECT_NE(updater.Current(), old);
    EXPECT_TRUE(GoesRoundNorth(updater.Current()->FindPath(Start, End)));
    EXPECT_FALSE(updater.IsUpdating());
    // Whoever still holds the old mesh keeps a working one.
    EXPECT_TRUE(old->IsValid());
    EXPECT_TRUE(GoesRoundSouth(old->FindPath(Start, End)));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(NavMeshUpdaterTest, BurstOfRequestsEndsOnTheLatest) {
    NavMeshUpdater updater;
    EXPECT_EQ(updater.Current(), nullptr);
    // The first starts at once; the other two arrive while it builds and only the last may follow it.
    updater.UpdateAsync(FloorWithWallAt(WallNorth), {});
    updater.UpdateAsync(FloorWithWallAt(WallNorth), {});
    updater.UpdateAsync(FloorWithWallAt(WallSouth), {});
    PollUntilIdle(updater);
    ASSERT_NE(updater.Current(), nullptr);
    EXPECT_TRUE(GoesRoundNorth(updater.Current()->FindPath(Start, End)));
    EXPECT_GE(updater.SwapCount(), 1);
    EXPECT_LE(updater.SwapCount(), 3);

    // Nothing is left running to swap in later.
    int swaps = updater.SwapCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    updater.Poll();
    EXPECT_EQ(updater.SwapCount(), swaps);
}

TEST_F(NavMeshUpdaterTest, AReproducibleRunTakesTheRebuildInTheFirstPollHoweverLongItTakes) {
    Runtime::HoldReproducible(true);
    NavMeshUpdater updater;
    ASSERT_TRUE(updater.BuildNow(FloorWithWallAt(WallNorth), {}));
    // Two requests: the second waits for the first, and still the first poll has the latest.
    updater.UpdateAsync(FloorWithWallAt(WallNorth), {});
    updater.UpdateAsync(FloorWithWallAt(WallSouth), {});
    updater.Poll();
    Runtime::HoldReproducible(false);
    EXPECT_FALSE(updater.IsUpdating());
    EXPECT_EQ(updater.SwapCount(), 1);
    EXPECT_TRUE(GoesRoundNorth(updater.Current()->FindPath(Start, End)));
}

TEST_F(NavMeshUpdaterTest, BuildNowSupersedesRequestsStillInFlight) {
    NavMeshUpdater updater;
    updater.UpdateAsync(FloorWithWallAt(WallNorth), {});
    updater.UpdateAsync(FloorWithWallAt(WallNorth), {});
    ASSERT_TRUE(updater.BuildNow(FloorWithWallAt(WallSouth), {}));
    PollUntilIdle(updater);
    EXPECT_TRUE(GoesRoundNorth(updater.Current()->FindPath(Start, End)));
    EXPECT_EQ(updater.SwapCount(), 0);
}

TEST_F(NavMeshUpdaterTest, FailedRebuildIsLoggedAtPollAndKeepsTheMesh) {
    NavMeshUpdater updater;
    ASSERT_TRUE(updater.BuildNow(FloorWithWallAt(WallNorth), {}));
    std::shared_ptr<const NavMeshData> old = updater.Current();
    updater.UpdateAsync(NavGeometry{}, {});
    PollUntilIdle(updater);
    EXPECT_EQ(updater.Current(), old);
    EXPECT_EQ(updater.SwapCount(), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains("NavMeshUpdater"));
    EXPECT_TRUE(Log::Contains("no triangles"));

    // A bad request does not stop the next good one.
    updater.UpdateAsync(FloorWithWallAt(WallSouth), {});
    PollUntilIdle(updater);
    EXPECT_EQ(updater.SwapCount(), 1);
    EXPECT_TRUE(GoesRoundNorth(updater.Current()->FindPath(Start, End)));
}

// Run under the sanitizers: the destructor must stop and join the worker, leaving nothing running.
TEST_F(NavMeshUpdaterTest, DestroyingWhileBuildingLeavesNoWorker) {
    for (int waiting = 0; waiting < 2; ++waiting) {
        NavMeshUpdater updater;
        updater.UpdateAsync(FloorWithWallAt(WallNorth), {});
        if (waiting) updater.UpdateAsync(FloorWithWallAt(WallSouth), {});
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}
