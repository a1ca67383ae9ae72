/*
 * Reads and writes the reward state directly in the settings store, with no copy kept here.
 * Colours and seen rooms are bits of one integer per key, stars are one integer per room, and
 * coins go through the Economics instance while there is one, so that its count and the stored key
 * are not changed separately.
 */
#include "Velmora/Systems/RewardStore.h"

#include "Template/Economics.h"

#include "engine/services/SettingsStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Velmora::Systems {

namespace {
// The unsigned cast keeps index 31 usable, where the stored int is negative. Outside 0 to 31 the
// shift would be undefined, so such an index reads as not set and SetBit ignores it.
bool Bit(const char* key, int index) {
    if (index < 0 || index >= 32) return false;
    return (static_cast<uint32_t>(Engine::Settings::GetInt(key)) >> index) & 1u;
}
void SetBit(const char* key, int index) {
    if (index < 0 || index >= 32) return;
    uint32_t bits = static_cast<uint32_t>(Engine::Settings::GetInt(key)) | (1u << index);
    Engine::Settings::SetInt(key, static_cast<int32_t>(bits));
}
int Clamped(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}
} // namespace

std::string RewardStore::JourneyStarsKey(int room) {
    return "JourneyStars" + std::to_string(room + 1);
}

bool RewardStore::IsColourUnlocked(int colour) {
    return Bit(ColoursUnlockedKey, colour);
}
void RewardStore::UnlockColour(int colour) {
    SetBit(ColoursUnlockedKey, colour);
}
int RewardStore::JourneyStars(int room) {
    return Engine::Settings::GetInt(JourneyStarsKey(room));
}
void RewardStore::AddJourneyStars(int room, int stars) {
    if (room < 0 || stars <= 0) return;
    // The sum is formed in 64 bits, so it is clamped at the 32-bit maximum instead of overflowing
    // first.
    Engine::Settings::SetInt(JourneyStarsKey(room), Clamped(int64_t{JourneyStars(room)} + stars));
}
bool RewardStore::IsRoomSeen(int room) {
    return Bit(RoomsSeenKey, room);
}
void RewardStore::MarkRoomSeen(int room) {
    SetBit(RoomsSeenKey, room);
}

int RewardStore::Money() {
    if (Economics* coins = Economics::Instance.Get()) return coins->Money();
    return Engine::Settings::GetInt(MoneyKey);
}

void RewardStore::AddMoney(int count) {
    int after = Clamped(int64_t{Money()} + count);
    // UseMoney is given the change, not the new total. With 30 coins and a count of -50, after is
    // 0 and the change passed is -30.
    if (Economics* coins = Economics::Instance.Get())
        coins->UseMoney(after - coins->Money());
    else
        Engine::Settings::SetInt(MoneyKey, after);
}

} // namespace Velmora::Systems
