#pragma once
// Proves the shop's numbers make a game: for every chair and every budget it plays out every
// purchase a player can make (one detail per group, in any order; the shop ends on its own when
// the money left is below the cheapest item of the open groups), and says whether the pair can
// be won, what the cheapest winning set costs, and which share of the plays still wins. The
// content passes when every pair can be won and no pair is won by every play (choices matter).
//
// What the shop offers is read from the level's screens, not assumed: the groups are those of the
// shop's tabs (a group without a tab cannot be bought), and the win needs every group of the
// shop but at most one (the shop's AllGroupsExceptPillowsDisabled), counted from those tabs.
#include "Velmora/Model/DetailGroup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class SceneObject;
}
namespace Velmora::Presenter {
class BuildingUnit;
}

namespace Tools {

class BalanceCheck {
public:
    /// The level screens the shipped check reads the shop from.
    static constexpr const char* LevelScreens = "templates/ChairLevelGUI.json";

    struct Offer {
        std::string name;
        int price = 0;
        /// The detail the chair wears at first: listed (its price counts for the cheapest item of
        /// its group) but its row never takes a tap.
        bool initial = false;
    };
    /// One chair's shop: the offers of each group of the shop, in tab order.
    struct Shop {
        std::string chair;
        std::vector<std::vector<Offer>> groups;
        /// Purchases the win needs; below 0, every group but one.
        int needed = -1;
        int Needed() const { return needed >= 0 ? needed : static_cast<int>(groups.size()) - 1; }
    };
    /// The shop screen's tabs, each with the group of its list, in tab order.
    struct Layout {
        std::vector<Velmora::Model::DetailGroup> groups;
        /// Where the tabs and lists do not make one list per tab; empty when they do.
        std::vector<std::string> problems;
    };
    struct Pair {
        std::string chair;
        int budget = 0;
        /// -1 when no set of purchases wins.
        int cheapestWinCost = -1;
        std::vector<std::string> cheapestWinSet;
        /// Plays of a player who buys while anything is affordable: every order of groups and
        /// every choice of detail counts once.
        uint64_t plays = 0;
        uint64_t wins = 0;

        bool Winnable() const { return wins > 0; }
        bool ChoicesMatter() const { return wins < plays; }
        double WinShare() const { return plays == 0 ? 0.0 : static_cast<double>(wins) / plays; }
    };
    struct Report {
        std::vector<Pair> pairs;
        /// Content that could not be read, and every pair that fails, one line each.
        std::vector<std::string> problems;

        bool Passes() const { return problems.empty(); }
        /// One line per pair, with a header line.
        std::string Table() const;
        /// The last line: passes or fails, and then which pairs fail.
        std::string Summary() const;
    };

    /// The tabs and lists of the first shop screen (CustomizationGUIPresenter) under root.
    static Layout LayoutOf(const Engine::SceneObject& root);
    /// The groups of a chair's details, in container order, each once.
    static std::vector<Velmora::Model::DetailGroup>
    GroupsOf(const Velmora::Presenter::BuildingUnit& chairTemplate);
    /// The shop a chair template offers in a shop of these groups: its group containers' details,
    /// by the rules of the chair hierarchy (containers below the root, details below them).
    static Shop ShopOf(const Velmora::Presenter::BuildingUnit& chairTemplate,
                       const std::vector<Velmora::Model::DetailGroup>& groups);
    static Pair Evaluate(const Shop& shop, int budget);
    /// Every chair of the chair configuration against every budget of the miscellaneous one, in
    /// the shop of the level screens.
    static Report CheckShippedContent();
};

} // namespace Tools
