/*
 * Registers the miscellaneous configuration record and ties each field to a text name. The
 * spelling in "cameraInputSensivity" is part of the registered name, so it must match wherever
 * that name is used. The two template types are only forward-declared in the header.
 */
#include "Velmora/Model/MiscConfigData.h"

#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/GUI/DetailListItem.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Model {

namespace {
Engine::RecordRegistration<MiscConfigData> registration;
}

void MiscConfigData::Describe(Engine::TypeBuilder<MiscConfigData>& type) {
    type.Field("shoppingListDetailSample", &MiscConfigData::shoppingListDetailSample)
        .Field("customers", &MiscConfigData::customers)
        .Field("cameraInputSensivity", &MiscConfigData::cameraInputSensivity)
        .Field("cameraRotationDamping", &MiscConfigData::cameraRotationDamping)
        .Field("budgets", &MiscConfigData::budgets)
        .Field("selectedColor", &MiscConfigData::selectedColor);
}

} // namespace Velmora::Model
