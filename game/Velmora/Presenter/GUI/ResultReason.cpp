/*
 * Explains the level's result on a label when the panel is enabled. It reaches the shop through
 * the active scene's RootGUI and hands the bought count and the groups to WinGoal for the wording.
 */
#include "Velmora/Presenter/GUI/ResultReason.h"

#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Presenter/GUI/WinGoal.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<ResultReason, Engine::Component> registration;
}

void ResultReason::Describe(Engine::TypeBuilder<ResultReason>& type) {
    type.Field("text", &ResultReason::text);
}

void ResultReason::OnEnable() {
    Engine::Text* label = text ? text.Get() : GetComponent<Engine::Text>();
    if (!label) return;
    Engine::Runtime* runtime = Engine::Runtime::Current();
    RootGUI* gui = runtime ? runtime->ActiveScene().FindFirst<RootGUI>() : nullptr;
    const CustomizationGUIPresenter* shop = gui ? gui->ShoppingPresenter.Get() : nullptr;
    // Without a runtime, RootGUI or shop the label is cleared rather than left alone, so
    // placeholder text from the scene does not show.
    label->text = shop ? WinGoal::Explanation(WinGoal::Bought(shop), WinGoal::Groups(shop)) : "";
}

} // namespace Velmora::Presenter::GUI
