/*
 * Registers the reward configuration as a record and names its eight fields for the type system.
 * The strings repeat the member names, so renaming a member means deciding whether data stored
 * under the old name must follow.
 */
#include "Velmora/Model/RewardConfigData.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::RecordRegistration<RewardConfigData> registration;
}

void RewardConfigData::Describe(Engine::TypeBuilder<RewardConfigData>& type) {
    type.Field("coverageForSecondStar", &RewardConfigData::coverageForSecondStar)
        .Field("wishShareForThirdStar", &RewardConfigData::wishShareForThirdStar)
        .Field("perfectPassRatio", &RewardConfigData::perfectPassRatio)
        .Field("fee", &RewardConfigData::fee)
        .Field("tipByStars", &RewardConfigData::tipByStars)
        .Field("wishFormat", &RewardConfigData::wishFormat)
        .Field("colours", &RewardConfigData::colours)
        .Field("journey", &RewardConfigData::journey);
}

} // namespace Velmora::Model
