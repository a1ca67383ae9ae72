/*
 * Registers the text names of the Layer values, None and Paintable.
 */
#include "Velmora/Model/Layer.h"

#include "engine/data/EnumInfo.h"

namespace Velmora::Model {
namespace {
Engine::EnumRegistration<Layer> names({{"None", Layer::None}, {"Paintable", Layer::Paintable}});
}
} // namespace Velmora::Model
