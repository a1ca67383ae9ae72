/*
 * Gives the miscellaneous configuration asset its own type; everything is inherited.
 */
#pragma once
#include "Velmora/Model/ConfigDataSO.h"
#include "Velmora/Model/MiscConfigData.h"

namespace Velmora::Model {

class MiscConfigDataSO : public ConfigDataSO<MiscConfigData> {};

} // namespace Velmora::Model
