#pragma once
// The win rule told in words, for the screens that explain it: the customer is pleased when the
// player bought in every group of the shop but at most one (the shop's
// AllGroupsExceptPillowsDisabled), so with n groups at least n - 1 must be bought.
#include <string>

namespace Velmora::Presenter::GUI {

class CustomizationGUIPresenter;

class WinGoal {
public:
    /// The shop's group tabs; 0 without a shop.
    static int Groups(const CustomizationGUIPresenter* shop);
    /// The tabs closed by a purchase.
    static int Bought(const CustomizationGUIPresenter* shop);
    /// Purchases the win needs with this many groups.
    static int Needed(int groups);
    /// "Fix at least 5 of the 6 parts within the budget!"; broken before "within" on two lines.
    static std::string GoalLine(int groups, bool twoLines = false);
    /// "4 of 6 parts fixed: the customer wanted at least 5"
    static std::string Explanation(int bought, int groups);
};

} // namespace Velmora::Presenter::GUI
