/*
 * Keeps the latest created instance in this class's own slot; OnCreate leaves out the base version
 * on purpose.
 */
#include "Velmora/Presenter/CameraControlEventData.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter {

Engine::Ref<CameraControlEventData> CameraControlEventData::McThis;

namespace {
Engine::TypeRegistration<CameraControlEventData, EventData> registration;
}

void CameraControlEventData::OnCreate() {
    McThis = this;
}

} // namespace Velmora::Presenter
