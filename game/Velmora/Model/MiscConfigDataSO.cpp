/*
 * Registers the template base first, then the asset type derived from it.
 */
#include "Velmora/Model/MiscConfigDataSO.h"

namespace Velmora::Model {
namespace {
Engine::TypeRegistration<ConfigDataSO<MiscConfigData>, Engine::Asset> baseRegistration;
Engine::TypeRegistration<MiscConfigDataSO, ConfigDataSO<MiscConfigData>> registration;
} // namespace
} // namespace Velmora::Model
