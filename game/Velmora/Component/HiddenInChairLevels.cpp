/*
 * Turns the Text on its own object on or off at each enable, depending on whether the active scene
 * holds a RootGUI.
 */
#include "Velmora/Component/HiddenInChairLevels.h"

#include "Velmora/Presenter/GUI/RootGUI.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<HiddenInChairLevels, Engine::Component> registration;
}

void HiddenInChairLevels::Describe(Engine::TypeBuilder<HiddenInChairLevels>&) {}

void HiddenInChairLevels::OnEnable() {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    const bool chairLevel = runtime && runtime->ActiveScene().FindFirst<Presenter::GUI::RootGUI>();
    // Set in both directions, so a text turned off earlier can come back. Without a current
    // runtime chairLevel is false and the text is enabled.
    if (auto* text = GetComponent<Engine::Text>()) text->SetEnabled(!chairLevel);
}

} // namespace Velmora::Component
