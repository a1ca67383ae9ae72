/*
 * Registers a text name for each DetailGroup value, None included. The table is written by hand,
 * so a value added to the enum has no name until it gets a row here.
 */
#include "Velmora/Model/DetailGroup.h"

#include "engine/data/EnumInfo.h"

namespace Velmora::Model {
namespace {
Engine::EnumRegistration<DetailGroup> names({{"None", DetailGroup::None},
                                             {"Backrest", DetailGroup::Backrest},
                                             {"Seat", DetailGroup::Seat},
                                             {"Pillows", DetailGroup::Pillows},
                                             {"Armrest", DetailGroup::Armrest},
                                             {"Legs", DetailGroup::Legs},
                                             {"BackrestSide", DetailGroup::BackrestSide}});
}
} // namespace Velmora::Model
