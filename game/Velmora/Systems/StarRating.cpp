/*
 * Turns a level's result into stars, coins and a sentence for the player, without keeping any
 * state. Stars and Reason both decide through CoverageMet and WishMet, so the sentence cannot
 * disagree with the stars given; a threshold changed there changes both.
 */
#include "Velmora/Systems/StarRating.h"

#include <cmath>

namespace Velmora::Systems {

namespace {
// Rounds to the nearest whole percent, halves upwards: 0.846 becomes 85 %.
std::string Percent(float share) {
    return std::to_string(static_cast<int>(std::floor(share * 100.0f + 0.5f))) + " %";
}
} // namespace

bool StarRating::CoverageMet(float coverage, const Model::RewardConfigData& config) {
    return coverage >= config.coverageForSecondStar;
}

bool StarRating::WishMet(float wishShare, const Model::RewardConfigData& config) {
    return wishShare >= config.wishShareForThirdStar;
}

int StarRating::Stars(bool won, float coverage, float wishShare, const Model::RewardConfigData& config) {
    if (!won) return 0;
    // The two extra stars are independent: a win with the wish met but too little coverage still
    // gives 2.
    return 1 + (CoverageMet(coverage, config) ? 1 : 0) + (WishMet(wishShare, config) ? 1 : 0);
}

int StarRating::Coins(int stars, const Model::RewardConfigData& config) {
    if (stars <= 0) return 0;
    // The star count is the index itself, so entry 0 of tipByStars is never paid. With three
    // entries, 3 stars earn the fee alone.
    size_t index = static_cast<size_t>(stars);
    int tip = index < config.tipByStars.size() ? config.tipByStars[index] : 0;
    return config.fee + tip;
}

std::string StarRating::Reason(bool won, float coverage, float wishShare, const std::string& wishName,
                               const Model::RewardConfigData& config) {
    std::string painted = "Painted " + Percent(coverage) + ", " + Percent(wishShare) + " in " + wishName;
    if (!won) return painted + ". Fix more parts to win stars.";
    bool covered = CoverageMet(coverage, config), wished = WishMet(wishShare, config);
    if (covered && wished) return painted + ": just as the customer wished!";
    std::string missing;
    // At least one condition failed here, so missing cannot stay empty; when both failed, the two
    // hints are joined by "and".
    if (!covered) missing = "paint " + Percent(config.coverageForSecondStar) + " of the chair";
    if (!wished)
        missing += (missing.empty() ? "" : " and ") + std::string("use more ") + wishName;
    return painted + ". Next time " + missing + " for another star.";
}

} // namespace Velmora::Systems
