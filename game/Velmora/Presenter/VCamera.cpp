/*
 * Registers the stage marker with the engine and exposes its stage as an authored field.
 */
#include "Velmora/Presenter/VCamera.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<VCamera, Engine::Component> registration;
}

void VCamera::Describe(Engine::TypeBuilder<VCamera>& type) {
    type.Field("cameraType", &VCamera::cameraType);
}

} // namespace Velmora::Presenter
