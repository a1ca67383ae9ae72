/*
 * Gives the reward configuration a concrete asset type of its own.
 */
#pragma once
#include "Velmora/Model/ConfigDataSO.h"
#include "Velmora/Model/RewardConfigData.h"

namespace Velmora::Model {

class RewardConfigDataSO : public ConfigDataSO<RewardConfigData> {};

} // namespace Velmora::Model
