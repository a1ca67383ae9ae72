// The reward loop's stored keys: coins through Economics, unlocks and journey stars as integers,
// all gone after LevelManager.ClearProgress and Restart.ClearPrefs.
#include "Template/Economics.h"
#include "Template/LevelManager.h"
#include "Template/Restart.h"
#include "Velmora/Presenter/LevelReward.h"
#include "Velmora/Systems/RewardStore.h"
#include "support/GameFixture.h"

#include <set>

using namespace Engine;
using namespace GameTests;
using Velmora::Systems::RewardStore;

using RewardKeys = GameTest;

// The balance is kept between 0 and the largest 32-bit signed integer, whichever way it is
// changed.
TEST_F(RewardKeys, CoinsGoThroughEconomicsAndStayInTheirRange) {
    RewardStore::AddMoney(25); // no Economics yet: the same stored key
    EXPECT_EQ(Settings::GetInt("Money"), 25);
    auto* coins = SceneObject::Create("Coins")->AddComponent<Economics>();
    RewardStore::AddMoney(-10);
    // 25 - 10 = 15: the component works on the balance stored before it existed.
    EXPECT_EQ(coins->Money(), 15);
    RewardStore::AddMoney(-100);
    EXPECT_EQ(RewardStore::Money(), 0);
    // Leaves room for only 47 more coins, so adding 1000 has to stop at the maximum instead of
    // wrapping to a negative balance.
    Settings::SetInt("Money", 2147483600);
    RewardStore::AddMoney(1000);
    EXPECT_EQ(RewardStore::Money(), 2147483647);
}

TEST_F(RewardKeys, UnlocksAndRoomsAreBitsOfOneIntegerAndStarsAddUp) {
    // 0 and 31 are the lowest and highest bits of a 32-bit integer, and 32 is the first index
    // without a bit.
    RewardStore::UnlockColour(0);
    RewardStore::UnlockColour(31);
    RewardStore::UnlockColour(32); // out of range: ignored
    EXPECT_TRUE(RewardStore::IsColourUnlocked(0));
    EXPECT_TRUE(RewardStore::IsColourUnlocked(31));
    EXPECT_FALSE(RewardStore::IsColourUnlocked(1));
    // Bit 31 is the sign bit, so the stored integer is negative and is compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(Settings::GetInt("ColoursUnlocked")), 0x80000001u);
    RewardStore::MarkRoomSeen(2);
    // Room 2 is bit 2, hence 1 << 2 = 4.
    EXPECT_EQ(Settings::GetInt("RoomsSeen"), 4);
    RewardStore::AddJourneyStars(0, 3);
    RewardStore::AddJourneyStars(0, 2);
    RewardStore::AddJourneyStars(0, 0);
    // The key's number is one above the journey index passed in. The stars accumulate: 3 + 2 + 0 =
    // 5.
    EXPECT_EQ(Settings::GetInt("JourneyStars1"), 5);
}

TEST_F(RewardKeys, ClearingProgressClearsEveryRewardKey) {
    // Each pass fills the keys again, since the first way of clearing has already emptied them for
    // the second.
    for (int way = 0; way < 2; ++way) {
        RewardStore::AddMoney(40);
        RewardStore::UnlockColour(7);
        RewardStore::MarkRoomSeen(1);
        RewardStore::AddJourneyStars(3, 2);
        SceneObject* object = SceneObject::Create("Flow");
        if (way == 0)
            object->AddComponent<LevelManager>()->ClearProgress();
        else
            object->AddComponent<Restart>()->ClearPrefs();
        EXPECT_EQ(RewardStore::Money(), 0);
        EXPECT_FALSE(RewardStore::IsColourUnlocked(7));
        EXPECT_FALSE(RewardStore::IsRoomSeen(1));
        EXPECT_EQ(RewardStore::JourneyStars(3), 0);
    }
}

TEST(LevelRewardWish, TheWishIsDerivedFromTheLevelNumberAndVaries) {
    std::set<int> seen;
    for (int level = 0; level < 60; ++level) {
        int index = Velmora::Presenter::LevelReward::WishIndex(level, 6);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 6);
        // Asking again for the same level must give the same wish, so the result can't depend on
        // earlier calls.
        EXPECT_EQ(index, Velmora::Presenter::LevelReward::WishIndex(level, 6));
        seen.insert(index);
    }
    // All indices lie in 0 to 5, so six distinct values mean that each one turns up within 60
    // levels.
    EXPECT_EQ(seen.size(), 6u);
    // With nothing to choose from there is no valid index, and -1 says so.
    EXPECT_EQ(Velmora::Presenter::LevelReward::WishIndex(3, 0), -1);
}
