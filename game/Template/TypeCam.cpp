/*
 * Registers a text name for each TypeCam value with the engine, spelled exactly like its
 * enumerator.
 */
#include "Template/TypeCam.h"

#include "engine/data/EnumInfo.h"

namespace {
Engine::EnumRegistration<TypeCam> names({{"NotWork", TypeCam::NotWork},
                                         {"Follower", TypeCam::Follower},
                                         {"Vector", TypeCam::Vector},
                                         {"MovePoint", TypeCam::MovePoint}});
}
