#pragma once
#include "Velmora/Model/IConfigData.h"

#include "engine/core/Component.h"
#include "engine/math/Color.h"

#include <vector>

namespace Velmora::Model {

/// The miscellaneous configuration.
struct MiscConfigData : IConfigData {
    float cameraInputSensivity = 1.0f;
    float cameraRotationDamping = 3.0f;
    std::vector<int> budgets;
    Engine::Color selectedColor{0.73f, 0.73f, 0.73f, 1.0f};

    static void Describe(Engine::TypeBuilder<MiscConfigData>& type);
};

} // namespace Velmora::Model
