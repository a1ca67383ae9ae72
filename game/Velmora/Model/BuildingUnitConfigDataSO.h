/*
 * Gives the chair configuration asset a type name; Instance() and Data() are inherited.
 */
#pragma once
#include "Velmora/Model/BuildingUnitConfigData.h"
#include "Velmora/Model/ConfigDataSO.h"

namespace Velmora::Model {

class BuildingUnitConfigDataSO : public ConfigDataSO<BuildingUnitConfigData> {};

} // namespace Velmora::Model
