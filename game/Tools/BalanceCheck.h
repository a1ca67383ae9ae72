#pragma once
// Proves the shop's numbers make a game: for every chair and every budget it plays out every
// purchase a player can make (one detail per group, in any order; the shop ends on its own when
// the money left is below the cheapest item of the open groups), and says whether the pair can
// be won, what the cheapest winning set costs, and which share of the plays still wins. The
// content passes when every pair can be won and no pair is won by every play (choices matter).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::Presenter {
class BuildingUnit;
}

namespace Tools {

class BalanceCheck {
public:
    /// The six shop tabs; a level is won with every group bought but at most one.
    static constexpr int GroupCount = 6;

    struct Offer {
        std::string name;
        int price = 0;
        /// The detail the chair wears at first: listed (its price counts for the cheapest item of
        /// its group) but its row never takes a tap.
        bool initial = false;
    };
    /// One chair's shop: the offers of each group, index DetailGroup - 1.
    struct Shop {
        std::string chair;
        std::array<std::vector<Offer>, GroupCount> groups;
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
    };

    /// The shop a chair template offers: its group containers' details, by the rules of the chair
    /// hierarchy (containers below the root, details below them).
    static Shop ShopOf(const Velmora::Presenter::BuildingUnit& chairTemplate);
    static Pair Evaluate(const Shop& shop, int budget);
    /// Every chair of the chair configuration against every budget of the miscellaneous one.
    static Report CheckShippedContent();
};

} // namespace Tools
