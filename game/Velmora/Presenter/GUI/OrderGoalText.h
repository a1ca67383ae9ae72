#pragma once
// The order screen's card: says what wins, built from the shop's groups ("A customer brings a
// chair. Fix at least 5 of the 6 parts within the budget!"), each time the screen is shown.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace Velmora::Presenter::GUI {

class CustomizationGUIPresenter;

class OrderGoalText : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<OrderGoalText>& type);

    Engine::Ref<Engine::Text> text;
    Engine::Ref<CustomizationGUIPresenter> shop;
    /// The line before the goal.
    std::string intro = "A customer brings a chair.";

protected:
    /// Shown again, and before the first frame, when the shop has collected its tabs.
    void OnEnable() override;
    void OnStart() override;

private:
    void Write();
};

} // namespace Velmora::Presenter::GUI
