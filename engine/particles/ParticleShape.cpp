/*
 * Registers the names "Cone" and "Sphere" for the two shape values.
 */
#include "engine/particles/ParticleShape.h"

#include "engine/data/EnumInfo.h"

namespace Engine {

namespace {
EnumRegistration<ParticleShape> names({{"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere}});
}

} // namespace Engine
