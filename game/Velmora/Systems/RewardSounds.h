#pragma once
// The reward loop's sounds, made at start-up beside the game's own.
namespace Velmora::Systems {

class RewardSounds {
public:
    static constexpr const char* Perfect = "perfect"; // a painting pass reached "Perfect!"
    static constexpr const char* Star = "star";       // a star fills on the result panel
    static constexpr const char* Unlock = "unlock";   // a colour bought in the collection

    static void RegisterAll();
};

} // namespace Velmora::Systems
