/*
 * Registers the template base first and then the derived asset type, in order of declaration.
 */
#include "Velmora/Model/RewardConfigDataSO.h"

namespace Velmora::Model {
namespace {
Engine::TypeRegistration<ConfigDataSO<RewardConfigData>, Engine::Asset> baseRegistration;
Engine::TypeRegistration<RewardConfigDataSO, ConfigDataSO<RewardConfigData>> registration;
} // namespace
} // namespace Velmora::Model
