#pragma once
// The camera drag area of the shop: an EventData with its own slot.
#include "Template/EventData.h"

namespace Velmora::Presenter {

class CameraControlEventData : public EventData {
public:
    static Engine::Ref<CameraControlEventData> McThis;

protected:
    /// Registers in its own slot only; EventData::McThis stays on the plain drag area.
    void OnCreate() override;
};

} // namespace Velmora::Presenter
