#pragma once
// The reward loop's configuration: what earns stars, what a win pays, the colours coins unlock and
// the rooms of the journey. Beside the chair and the miscellaneous configurations, which it
// leaves alone.
#include "Velmora/Model/IConfigData.h"
#include "Velmora/Model/JourneyStop.h"
#include "Velmora/Model/PaintColour.h"

#include <string>
#include <vector>

namespace Engine {
template <class T>
class TypeBuilder;
}

namespace Velmora::Model {

struct RewardConfigData : IConfigData {
    /// A won level's second star: the share of reachable texels painted, 0 to 1.
    float coverageForSecondStar = 0.8f;
    /// Its third: the share of the painted texels in the wished colour, 0 to 1.
    float wishShareForThirdStar = 0.6f;
    /// A painting pass whose bar reaches this shows "Perfect!".
    float perfectPassRatio = 0.95f;
    /// Coins every won level pays.
    int fee = 10;
    /// Coins on top of the fee, by stars (index 0 to 3).
    std::vector<int> tipByStars{0, 0, 5, 15};
    /// The customer's wish on the order card; {0} is the colour's name.
    std::string wishFormat = "I'd love it in {0}!";
    /// Every colour by name: the level's own swatches (cost 0) and the ones to unlock, in the
    /// collection's order. At most 32 (a bit each in a stored integer).
    std::vector<PaintColour> colours;
    /// The rooms in the order the levels visit them.
    std::vector<JourneyStop> journey;

    static void Describe(Engine::TypeBuilder<RewardConfigData>& type);
};

} // namespace Velmora::Model
