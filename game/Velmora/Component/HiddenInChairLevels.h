#pragma once
// For texts of the level framework that speak of its demo levels (the debug cubes' hint): in a
// level of the chair game, where the chair screens (a RootGUI) explain what to do and the level
// header sits where the hint would be, the text is not drawn.
#include "engine/core/Component.h"

namespace Velmora::Component {

class HiddenInChairLevels : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<HiddenInChairLevels>& type);

protected:
    void OnEnable() override;
};

} // namespace Velmora::Component
