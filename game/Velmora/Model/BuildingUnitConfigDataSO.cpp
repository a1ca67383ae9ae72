/*
 * Registers the template base first, then the asset type that names it as its base.
 */
#include "Velmora/Model/BuildingUnitConfigDataSO.h"

namespace Velmora::Model {
namespace {
Engine::TypeRegistration<ConfigDataSO<BuildingUnitConfigData>, Engine::Asset> baseRegistration;
Engine::TypeRegistration<BuildingUnitConfigDataSO, ConfigDataSO<BuildingUnitConfigData>> registration;
} // namespace
} // namespace Velmora::Model
