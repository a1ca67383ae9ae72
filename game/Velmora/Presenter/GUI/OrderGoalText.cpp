/*
 * Writes the order card's text: the intro, then the goal line WinGoal builds from the shop's
 * groups. Both lifecycle hooks run the same Write, which replaces the whole label, so running it
 * twice adds nothing.
 */
#include "Velmora/Presenter/GUI/OrderGoalText.h"

#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/WinGoal.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<OrderGoalText, Engine::Component> registration;
}

void OrderGoalText::Describe(Engine::TypeBuilder<OrderGoalText>& type) {
    type.Field("text", &OrderGoalText::text)
        .Field("shop", &OrderGoalText::shop)
        .Field("intro", &OrderGoalText::intro);
}

void OrderGoalText::OnEnable() {
    Write();
}

void OrderGoalText::OnStart() {
    Write();
}

void OrderGoalText::Write() {
    Engine::Text* label = text.Get();
    if (!label) return;
    const std::string goal = WinGoal::GoalLine(WinGoal::Groups(shop.Get()), true);
    // An empty intro drops the line break too, so the goal does not begin on a second line.
    label->text = intro.empty() ? goal : intro + "\n" + goal;
}

} // namespace Velmora::Presenter::GUI
