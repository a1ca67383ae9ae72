#pragma once
// The game's sound effects, synthesised once when the program starts and kept by name in the
// engine's audio service. The names are what the scenario trace shows.
namespace Velmora::Systems {

class GameSounds {
public:
    static constexpr const char* Tap = "tap";     // any button
    static constexpr const char* Coins = "coins"; // a purchase went through
    static constexpr const char* Buzz = "buzz";   // not enough money
    static constexpr const char* Chime = "chime"; // the next painting part
    static constexpr const char* Spray = "spray"; // looped while the can sprays
    static constexpr const char* Win = "win";     // the customer is pleased
    static constexpr const char* Lose = "lose";   // the customer is not
    static constexpr const char* Fall = "fall";   // the framework demo's hero drops off the edge

    /// Makes every sound (again only when one is missing).
    static void RegisterAll();
};

} // namespace Velmora::Systems
