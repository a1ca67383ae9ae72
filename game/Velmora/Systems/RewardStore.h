#pragma once
// The reward loop's stored state, beside the level framework's keys in the settings store (all
// deleted by LevelManager.ClearProgress and Restart.ClearPrefs; absent reads as the first-run
// value). Coins live in the framework's coin store Economics ("Money").
//   "ColoursUnlocked"   bit i set: colour i of the reward configuration is bought (0: none)
//   "JourneyStars1".."JourneyStarsN"  stars earned in journey room N, over every round (0)
//   "RoomsSeen"         bit i set: the card of journey room i+1 has been shown (0: none)
#include <string>

namespace Velmora::Systems {

class RewardStore {
public:
    static constexpr const char* ColoursUnlockedKey = "ColoursUnlocked";
    static constexpr const char* RoomsSeenKey = "RoomsSeen";
    static constexpr const char* MoneyKey = "Money";
    /// "JourneyStars" + (room + 1).
    static std::string JourneyStarsKey(int room);

    static bool IsColourUnlocked(int colour);
    static void UnlockColour(int colour);
    static int JourneyStars(int room);
    static void AddJourneyStars(int room, int stars);
    static bool IsRoomSeen(int room);
    static void MarkRoomSeen(int room);

    /// The coin count: through Economics when there is one, else the same stored key.
    static int Money();
    /// Adds count (negative to spend) to the coin count, never below 0 nor past the 32-bit range.
    static void AddMoney(int count);
};

} // namespace Velmora::Systems
