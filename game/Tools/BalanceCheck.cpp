/*
 * Plays through the shop for each pair of chair and budget, in every order of purchases, to find
 * out whether the pair can be won and whether it can also be lost. CheckShippedContent drives it:
 * LayoutOf reads from the level screens which detail groups have a tab, ShopOf sorts a chair's
 * details into those groups, and Evaluate works out the cheapest win and has PlayCounter count the
 * plays. A group's index in the layout is its index in the shop and its bit in the counter's mask,
 * so the order must stay the same throughout. Findings are collected as text in the report, which
 * Summary and Table turn into output.
 */
#include "Tools/BalanceCheck.h"

#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/MiscConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/CustomizationGUIPresenter.h"
#include "Velmora/Presenter/GUI/DetailGroupsList.h"
#include "Velmora/Presenter/GUI/DetailsGroupItem.h"
#include "Velmora/Presenter/GUI/DetailsList.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Assets.h"
#include "engine/data/EnumInfo.h"
#include "engine/data/Template.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <numeric>
#include <unordered_map>

namespace Tools {

namespace {

using Group = std::vector<BalanceCheck::Offer>;

/// Counts the plays from one shop state; states repeat across orders, so each is counted once.
class PlayCounter {
public:
    // Keeps a reference, so the shop must outlive the counter and stay unchanged: the remembered
    // counts hold for its offers only.
    PlayCounter(const BalanceCheck::Shop& shop) : _shop(shop) {}

    // A play is an ordered series of purchases, so buying A then B and buying B then A are two
    // plays.
    struct Count {
        uint64_t plays = 0;
        uint64_t wins = 0;
    };

    // Bit g of bought is set once group g has been bought from, and each group sells once. Two
    // groups with one detail at 3 each give 2 plays on a balance of 6, each buying both in its own
    // order; on 5 there are also 2 plays, but each ends after one purchase.
    Count From(unsigned bought, int balance) {
        // The mask fills the upper half and the balance the lower. Going through uint32_t stops a
        // negative balance from extending its sign into the mask.
        uint64_t key = (static_cast<uint64_t>(bought) << 32) | static_cast<uint32_t>(balance);
        if (auto it = _memo.find(key); it != _memo.end()) return it->second;
        Count count;
        bool anyPurchase = false;
        for (size_t g = 0; g < _shop.groups.size(); ++g) {
            // One bit per group in an unsigned mask: with the usual 32-bit unsigned, the shop can
            // have at most 32 groups.
            if (bought & (1u << g)) continue;
            for (const BalanceCheck::Offer& offer : _shop.groups[g]) {
                // Initial details are never bought here, though CheapestOpen does include their
                // prices.
                if (offer.initial || offer.price > balance) continue;
                anyPurchase = true;
                unsigned next = bought | (1u << g);
                int left = balance - offer.price;
                // The shortcut does not change the count: when even the cheapest open item costs
                // more than what is left, From would find no purchase and return the same Ending.
                // If only an initial detail is affordable, From is entered and ends the play
                // itself.
                Count sub = left < CheapestOpen(next) ? Ending(next) : From(next, left);
                count.plays += sub.plays;
                count.wins += sub.wins;
            }
        }
        // Nothing affordable is left: the player leaves the shop.
        if (!anyPurchase) count = Ending(bought);
        // Stored only once the count is complete. Each recursive call has one more bit set, so it
        // cannot come back to this unfinished state.
        _memo.emplace(key, count);
        return count;
    }

private:
    // A finished play counts as one, and as a win when enough different groups were bought: the
    // mask 101 in binary has two bits set, so two groups.
    Count Ending(unsigned bought) const { return {1, std::popcount(bought) >= _shop.Needed() ? 1u : 0u}; }
    /// The shop's cheapest item over the open groups, the chair's initial details included.
    int CheapestOpen(unsigned bought) const {
        // Stays at INT_MAX when no open group has an offer, which puts the balance left below it
        // and ends the play.
        int cheapest = INT_MAX;
        for (size_t g = 0; g < _shop.groups.size(); ++g) {
            if (bought & (1u << g)) continue;
            for (const BalanceCheck::Offer& offer : _shop.groups[g])
                cheapest = std::min(cheapest, offer.price);
        }
        return cheapest;
    }

    const BalanceCheck::Shop& _shop;
    std::unordered_map<uint64_t, Count> _memo;
};

// Appends in place: chains of small strings added together trip GCC 12's -Warray-bounds.
void AppendPadded(std::string& out, std::string_view text, size_t width) {
    out.append(text);
    // Both sizes are unsigned, so without the test a text longer than the column would wrap the
    // difference to a huge number. Such a text is not cut; it pushes the rest of its row to the
    // right.
    if (text.size() < width) out.append(width - text.size(), ' ');
}

} // namespace

// Collects the groups in the order of their tabs and a message for each mismatch between tabs and
// lists. A missing shop screen or tab strip ends the search with no groups; a faulty tab is
// reported and skipped, so the others are still checked.
BalanceCheck::Layout BalanceCheck::LayoutOf(const Engine::SceneObject& root) {
    using namespace Velmora::Presenter::GUI;
    Layout layout;
    auto shops = root.GetComponentsInChildren<CustomizationGUIPresenter>(true);
    if (shops.empty()) {
        layout.problems.push_back("there is no shop screen (" +
                                  Engine::DottedTypeName(typeid(CustomizationGUIPresenter)) + ")");
        return layout;
    }
    const CustomizationGUIPresenter& shop = *shops.front();
    const Engine::SceneObject& screen = shop.GetSceneObject();
    // The shop takes the lists among its children; the tab strip its tabs below itself.
    std::vector<const DetailsList*> lists;
    for (size_t i = 0; i < screen.ChildCount(); ++i) {
        if (const auto* list = screen.Child(i)->GetComponent<DetailsList>()) lists.push_back(list);
    }
    const DetailGroupsList* strip = shop.groupList.Get();
    if (!strip) {
        layout.problems.push_back(screen.Path() + ": the shop has no tab strip (groupList)");
        return layout;
    }
    // Lists accepted so far, in step with layout.groups: a tab adds to both or to neither.
    std::vector<const DetailsList*> tabbed;
    for (const DetailsGroupItem* tab :
         strip->GetSceneObject().GetComponentsInChildren<DetailsGroupItem>(true)) {
        const DetailsList* list = tab->detailsList.Get();
        const std::string at = tab->GetSceneObject().Path();
        if (!list) {
            layout.problems.push_back(at + ": the tab has no list (detailsList)");
            continue;
        }
        // Compares pointers: the tab must refer to the very list object under the shop screen, not
        // merely to one of the same group.
        if (std::find(lists.begin(), lists.end(), list) == lists.end()) {
            layout.problems.push_back(at + ": the tab's list " + list->GetSceneObject().Path() +
                                      " is not one of the shop's lists (the shop screen's children)");
            continue;
        }
        if (std::find(tabbed.begin(), tabbed.end(), list) != tabbed.end()) {
            layout.problems.push_back(at + ": the tab's list " + list->GetSceneObject().Path() +
                                      " belongs to another tab too");
            continue;
        }
        if (std::find(layout.groups.begin(), layout.groups.end(), list->Group()) != layout.groups.end()) {
            layout.problems.push_back(at + ": a second tab for the group " +
                                      Engine::EnumInfo<Velmora::Model::DetailGroup>::Name(list->Group()));
            continue;
        }
        tabbed.push_back(list);
        layout.groups.push_back(list->Group());
    }
    // The opposite direction: lists that no accepted tab claimed. A list whose tab was turned down
    // because its group already had one is reported here as well.
    for (const DetailsList* list : lists) {
        if (std::find(tabbed.begin(), tabbed.end(), list) == tabbed.end())
            layout.problems.push_back(list->GetSceneObject().Path() + ": no tab shows this list (group " +
                                      Engine::EnumInfo<Velmora::Model::DetailGroup>::Name(list->Group()) +
                                      ")");
    }
    return layout;
}

std::vector<Velmora::Model::DetailGroup>
BalanceCheck::GroupsOf(const Velmora::Presenter::BuildingUnit& chairTemplate) {
    // Looks exactly two levels down, at the children of the root's children. Groups come in the
    // order of first appearance, without repeats, in the form ShopOf takes.
    std::vector<Velmora::Model::DetailGroup> groups;
    const Engine::SceneObject& root = chairTemplate.GetSceneObject();
    for (size_t c = 0; c < root.ChildCount(); ++c) {
        const Engine::SceneObject& container = *root.Child(c);
        for (size_t d = 0; d < container.ChildCount(); ++d) {
            const auto* detail = container.Child(d)->GetComponent<Velmora::Presenter::Detail>();
            if (!detail || detail->Group() == Velmora::Model::DetailGroup::None) continue;
            if (std::find(groups.begin(), groups.end(), detail->Group()) == groups.end())
                groups.push_back(detail->Group());
        }
    }
    return groups;
}

BalanceCheck::Shop BalanceCheck::ShopOf(const Velmora::Presenter::BuildingUnit& chairTemplate,
                                        const std::vector<Velmora::Model::DetailGroup>& groups) {
    Shop shop;
    const Engine::SceneObject& root = chairTemplate.GetSceneObject();
    shop.chair = root.Name();
    // Sized up front so that indexes match the groups passed in; a group this chair has no detail
    // for stays as an empty entry.
    shop.groups.resize(groups.size());
    for (size_t c = 0; c < root.ChildCount(); ++c) {
        const Engine::SceneObject& container = *root.Child(c);
        for (size_t d = 0; d < container.ChildCount(); ++d) {
            const Engine::SceneObject& object = *container.Child(d);
            const auto* detail = object.GetComponent<Velmora::Presenter::Detail>();
            if (!detail) continue;
            auto at = std::find(groups.begin(), groups.end(), detail->Group());
            if (at == groups.end()) continue; // no tab sells it
            // A detail that is active in the template counts as one the chair starts with. With
            // the groups seat and back, a detail of back goes into entry 1.
            shop.groups[static_cast<size_t>(at - groups.begin())].push_back(
                {object.Name(), detail->Price(), object.ActiveSelf()});
        }
    }
    return shop;
}

BalanceCheck::Pair BalanceCheck::Evaluate(const Shop& shop, int budget) {
    Pair pair;
    pair.chair = shop.chair;
    pair.budget = budget;

    // The cheapest win takes the cheapest buyable detail of each group but the dearest of those;
    // any order of it goes through, as the money left always covers the next of its items.
    std::vector<const Offer*> cheapest;
    for (const Group& group : shop.groups) {
        const Offer* best = nullptr;
        for (const Offer& offer : group) {
            // The strict comparison keeps the first of several equally cheap details, so the
            // reported set follows the template's order.
            if (!offer.initial && (!best || offer.price < best->price)) best = &offer;
        }
        if (best) cheapest.push_back(best);
    }
    std::sort(cheapest.begin(), cheapest.end(),
              [](const Offer* a, const Offer* b) { return a->price < b->price; });
    // Raised to 0 first, as a negative number would become a huge size_t and no set could ever be
    // large enough.
    const size_t needed = static_cast<size_t>(std::max(0, shop.Needed()));
    // This cost does not depend on the budget. With cheapest prices of 2, 5 and 9 and two groups
    // needed, it is 2 + 5 = 7. With too few groups to buy from, cost and set keep their initial
    // values.
    if (cheapest.size() >= needed) {
        cheapest.resize(needed);
        pair.cheapestWinCost = 0;
        for (const Offer* offer : cheapest) {
            pair.cheapestWinCost += offer->price;
            pair.cheapestWinSet.push_back(offer->name);
        }
    }

    PlayCounter counter(shop);
    // Starts with no group bought and the whole budget. If nothing is affordable, that still
    // counts as one play without purchases.
    PlayCounter::Count count = counter.From(0, budget);
    pair.plays = count.plays;
    pair.wins = count.wins;
    return pair;
}

BalanceCheck::Report BalanceCheck::CheckShippedContent() {
    using Velmora::Model::BuildingUnitConfigData;
    using Velmora::Model::ConfigDataSO;
    using Velmora::Model::MiscConfigData;
    Report report;
    auto* chairs = ConfigDataSO<BuildingUnitConfigData>::Instance();
    auto* misc = ConfigDataSO<MiscConfigData>::Instance();
    if (!chairs || !misc) {
        report.problems.emplace_back("balance: the chair or the miscellaneous configuration cannot be read");
        return report;
    }
    // Empty lists are reported without returning: the loops below then have nothing to do, and the
    // screens are still checked.
    if (chairs->Data().buildingUnits.empty()) report.problems.push_back("balance: there are no chairs");
    if (misc->Data().budgets.empty()) report.problems.push_back("balance: there are no budgets");
    std::vector<std::string> errors;
    const auto* screens = Engine::Assets::Load<Engine::Template>(LevelScreens, &errors);
    if (!screens || !screens->Root()) {
        report.problems.push_back(std::string("balance: the level screens ") + LevelScreens +
                                  " cannot be read" + (errors.empty() ? "" : ": " + errors.front()));
        return report;
    }
    const Layout layout = LayoutOf(*screens->Root());
    // Layout problems do not stop the check; the chairs are then judged on the groups whose tabs
    // were accepted.
    for (const std::string& problem : layout.problems)
        report.problems.push_back(std::string("balance: ") + LevelScreens + ": " + problem);
    for (size_t i = 0; i < chairs->Data().buildingUnits.size(); ++i) {
        const Velmora::Presenter::BuildingUnit* chair = chairs->Data().buildingUnits[i].Get();
        if (!chair) {
            report.problems.push_back("balance: chair " + std::to_string(i) +
                                      " of the chair configuration does not load");
            continue;
        }
        // Prices do not depend on the budget, so one shop serves all budgets of its chair.
        Shop shop = ShopOf(*chair, layout.groups);
        for (int budget : misc->Data().budgets) {
            Pair pair = Evaluate(shop, budget);
            std::string what = "balance: " + pair.chair + " on a budget of " + std::to_string(budget);
            // Tested first, so a pair that cannot be won gets this message alone.
            if (!pair.Winnable())
                report.problems.push_back(what + " cannot be won whatever is bought");
            else if (!pair.ChoicesMatter())
                report.problems.push_back(what + " is won whatever is bought: choices do not matter");
            // Moved only after the checks above have read it. Failing pairs are kept too, so the
            // table shows them.
            report.pairs.push_back(std::move(pair));
        }
    }
    return report;
}

std::string BalanceCheck::Report::Summary() const {
    std::string line = std::string("balance ") + (Passes() ? "passes" : "fails") + ": " +
                       std::to_string(pairs.size()) + " pair(s) of chair and budget";
    // Names each failing pair, as in "Stool on 100, Throne on 50". Problems that belong to no pair
    // are not spelled out in this line.
    std::string failing;
    size_t count = 0;
    for (const Pair& pair : pairs) {
        if (pair.Winnable() && pair.ChoicesMatter()) continue;
        failing += (failing.empty() ? "" : ", ") + pair.chair + " on " + std::to_string(pair.budget);
        ++count;
    }
    if (count) line += ", " + std::to_string(count) + " failing: " + failing;
    return line;
}

std::string BalanceCheck::Report::Table() const {
    std::string table;
    // The widths here and in the rows below must be changed together, or the columns no longer
    // line up.
    AppendPadded(table, "chair", 14);
    AppendPadded(table, "budget", 8);
    AppendPadded(table, "cheapest win", 14);
    AppendPadded(table, "won", 5);
    AppendPadded(table, "win share", 22);
    table.append("cheapest winning set\n");
    for (const Pair& pair : pairs) {
        char share[64];
        // Three wins in eight plays read " 37.5% (3/8)". The casts give %llu exactly the type it
        // expects, whatever type the platform uses for 64-bit counts.
        std::snprintf(share, sizeof share, "%5.1f%% (%llu/%llu)", 100.0 * pair.WinShare(),
                      static_cast<unsigned long long>(pair.wins),
                      static_cast<unsigned long long>(pair.plays));
        std::string set;
        for (const std::string& name : pair.cheapestWinSet)
            set += (set.empty() ? "" : ", ") + name;
        AppendPadded(table, pair.chair, 14);
        AppendPadded(table, std::to_string(pair.budget), 8);
        // A negative cost means that no winning set was found.
        AppendPadded(table, pair.cheapestWinCost < 0 ? std::string("none") : std::to_string(pair.cheapestWinCost), 14);
        AppendPadded(table, pair.Winnable() ? "yes" : "no", 5);
        AppendPadded(table, share, 22);
        table.append(set).append("\n");
    }
    return table;
}

} // namespace Tools
