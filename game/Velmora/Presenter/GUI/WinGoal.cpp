/*
 * Counts the shop's tabs and turns such counts into the sentences that explain the win rule.
 * Groups and Bought read the tab list anew at each call and keep nothing. Needed holds the rule,
 * and both sentence builders take their number from it, so a change there reaches the texts too.
 */
#include "Velmora/Presenter/GUI/WinGoal.h"

#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/DetailGroupsList.h"
#include "Velmora/Presenter/GUI/DetailsGroupItem.h"

#include <algorithm>

namespace Velmora::Presenter::GUI {

int WinGoal::Groups(const CustomizationGUIPresenter* shop) {
    const DetailGroupsList* tabs = shop ? shop->groupList.Get() : nullptr;
    if (!tabs) return 0;
    return static_cast<int>(std::count_if(tabs->Groups().begin(), tabs->Groups().end(),
                                          [](const auto& tab) { return static_cast<bool>(tab); }));
}

int WinGoal::Bought(const CustomizationGUIPresenter* shop) {
    const DetailGroupsList* tabs = shop ? shop->groupList.Get() : nullptr;
    if (!tabs) return 0;
    return static_cast<int>(std::count_if(tabs->Groups().begin(), tabs->Groups().end(),
                                          [](const auto& tab) { return tab && !tab->IsEnabled(); }));
}

int WinGoal::Needed(int groups) {
    // The floor at 0 keeps an empty shop from needing -1 purchases; 1 group also needs 0, and 6
    // need 5.
    return std::max(0, groups - 1);
}

std::string WinGoal::GoalLine(int groups, bool twoLines) {
    const std::string within = twoLines ? "\nwithin the budget!" : " within the budget!";
    // With one group Needed is 0, and "at least 0 of the 1 parts" would make no sense.
    if (groups <= 1) return "Fix the chair" + within;
    return "Fix at least " + std::to_string(Needed(groups)) + " of the " + std::to_string(groups) + " parts" +
           within;
}

std::string WinGoal::Explanation(int bought, int groups) {
    return std::to_string(bought) + " of " + std::to_string(groups) + (groups == 1 ? " part" : " parts") +
           " fixed: the customer wanted at least " + std::to_string(Needed(groups));
}

} // namespace Velmora::Presenter::GUI
