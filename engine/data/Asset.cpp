/*
 * Registers Asset and Object by name when the program starts.
 */
#include "engine/data/Asset.h"

#include "engine/core/TypeInfo.h"

namespace Engine {
namespace {
TypeRegistration<Asset, Object> registration;
TypeRegistration<Object, Object> objectRegistration;
} // namespace
} // namespace Engine
