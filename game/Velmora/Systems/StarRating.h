#pragma once
// What a finished level earns: a lost level nothing; a won one a star, a second for coverage at
// or above the configured share, a third for the wish met; and the fee plus the tip for its stars.
#include "Velmora/Model/RewardConfigData.h"

#include <string>

namespace Velmora::Systems {

class StarRating {
public:
    static bool CoverageMet(float coverage, const Model::RewardConfigData& config);
    static bool WishMet(float wishShare, const Model::RewardConfigData& config);
    /// 0 to 3.
    static int Stars(bool won, float coverage, float wishShare, const Model::RewardConfigData& config);
    /// 0 for a loss (0 stars); else fee + tipByStars[stars] (a missing tip counts 0).
    static int Coins(int stars, const Model::RewardConfigData& config);
    /// One line on what the stars were for, or what would have earned another one.
    static std::string Reason(bool won, float coverage, float wishShare, const std::string& wishName,
                              const Model::RewardConfigData& config);
};

} // namespace Velmora::Systems
