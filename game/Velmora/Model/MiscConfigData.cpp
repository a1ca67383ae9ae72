#include "Velmora/Model/MiscConfigData.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::RecordRegistration<MiscConfigData> registration;
}

void MiscConfigData::Describe(Engine::TypeBuilder<MiscConfigData>& type) {
    type.Field("cameraInputSensivity", &MiscConfigData::cameraInputSensivity)
        .Field("cameraRotationDamping", &MiscConfigData::cameraRotationDamping)
        .Field("budgets", &MiscConfigData::budgets)
        .Field("selectedColor", &MiscConfigData::selectedColor);
}

} // namespace Velmora::Model
