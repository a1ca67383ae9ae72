#pragma once
#include "Velmora/Model/IConfigData.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

#include <vector>

namespace Velmora::Presenter {
class CustomerPresenter;
}

namespace Velmora::Presenter::GUI {
class DetailListItem;
}

namespace Velmora::Model {

/// The miscellaneous configuration.
struct MiscConfigData : IConfigData {
    /// The template of one row of the shop's detail lists.
    Engine::Ref<Presenter::GUI::DetailListItem> shoppingListDetailSample;
    /// The customer templates (the CustomerPresenter on each template's root); one is drawn per level.
    std::vector<Engine::Ref<Presenter::CustomerPresenter>> customers;
    float cameraInputSensivity = 1.0f;
    float cameraRotationDamping = 3.0f;
    std::vector<int> budgets;
    Engine::Color selectedColor{0.73f, 0.73f, 0.73f, 1.0f};

    static void Describe(Engine::TypeBuilder<MiscConfigData>& type);
};

} // namespace Velmora::Model
