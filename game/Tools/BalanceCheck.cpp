#include "Tools/BalanceCheck.h"

#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/MiscConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/Detail.h"

#include "engine/core/SceneObject.h"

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
    PlayCounter(const BalanceCheck::Shop& shop) : _shop(shop) {}

    struct Count {
        uint64_t plays = 0;
        uint64_t wins = 0;
    };

    Count From(unsigned bought, int balance) {
        uint64_t key = (static_cast<uint64_t>(bought) << 32) | static_cast<uint32_t>(balance);
        if (auto it = _memo.find(key); it != _memo.end()) return it->second;
        Count count;
        bool anyPurchase = false;
        for (int g = 0; g < BalanceCheck::GroupCount; ++g) {
            if (bought & (1u << g)) continue;
            for (const BalanceCheck::Offer& offer : _shop.groups[g]) {
                if (offer.initial || offer.price > balance) continue;
                anyPurchase = true;
                unsigned next = bought | (1u << g);
                int left = balance - offer.price;
                Count sub = left < CheapestOpen(next) ? Ending(next) : From(next, left);
                count.plays += sub.plays;
                count.wins += sub.wins;
            }
        }
        // Nothing affordable is left: the player leaves the shop.
        if (!anyPurchase) count = Ending(bought);
        _memo.emplace(key, count);
        return count;
    }

private:
    static Count Ending(unsigned bought) {
        return {1, std::popcount(bought) >= BalanceCheck::GroupCount - 1 ? 1u : 0u};
    }
    /// The shop's cheapest item over the open groups, the chair's initial details included.
    int CheapestOpen(unsigned bought) const {
        int cheapest = INT_MAX;
        for (int g = 0; g < BalanceCheck::GroupCount; ++g) {
            if (bought & (1u << g)) continue;
            for (const BalanceCheck::Offer& offer : _shop.groups[g])
                cheapest = std::min(cheapest, offer.price);
        }
        return cheapest;
    }

    const BalanceCheck::Shop& _shop;
    std::unordered_map<uint64_t, Count> _memo;
};

std::string Pad(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

} // namespace

BalanceCheck::Shop BalanceCheck::ShopOf(const Velmora::Presenter::BuildingUnit& chairTemplate) {
    Shop shop;
    const Engine::SceneObject& root = chairTemplate.GetSceneObject();
    shop.chair = root.Name();
    for (size_t c = 0; c < root.ChildCount(); ++c) {
        const Engine::SceneObject& container = *root.Child(c);
        for (size_t d = 0; d < container.ChildCount(); ++d) {
            const Engine::SceneObject& object = *container.Child(d);
            const auto* detail = object.GetComponent<Velmora::Presenter::Detail>();
            int group = detail ? static_cast<int>(detail->Group()) : 0;
            if (group < 1 || group > GroupCount) continue;
            shop.groups[group - 1].push_back({object.Name(), detail->Price(), object.ActiveSelf()});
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
            if (!offer.initial && (!best || offer.price < best->price)) best = &offer;
        }
        if (best) cheapest.push_back(best);
    }
    std::sort(cheapest.begin(), cheapest.end(),
              [](const Offer* a, const Offer* b) { return a->price < b->price; });
    if (cheapest.size() >= static_cast<size_t>(GroupCount - 1)) {
        cheapest.resize(GroupCount - 1);
        pair.cheapestWinCost = 0;
        for (const Offer* offer : cheapest) {
            pair.cheapestWinCost += offer->price;
            pair.cheapestWinSet.push_back(offer->name);
        }
    }

    PlayCounter counter(shop);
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
    if (chairs->Data().buildingUnits.empty()) report.problems.push_back("balance: there are no chairs");
    if (misc->Data().budgets.empty()) report.problems.push_back("balance: there are no budgets");
    for (size_t i = 0; i < chairs->Data().buildingUnits.size(); ++i) {
        const Velmora::Presenter::BuildingUnit* chair = chairs->Data().buildingUnits[i].Get();
        if (!chair) {
            report.problems.push_back("balance: chair " + std::to_string(i) +
                                      " of the chair configuration does not load");
            continue;
        }
        Shop shop = ShopOf(*chair);
        for (int budget : misc->Data().budgets) {
            Pair pair = Evaluate(shop, budget);
            std::string what = "balance: " + pair.chair + " on a budget of " + std::to_string(budget);
            if (!pair.Winnable())
                report.problems.push_back(what + " cannot be won whatever is bought");
            else if (!pair.ChoicesMatter())
                report.problems.push_back(what + " is won whatever is bought: choices do not matter");
            report.pairs.push_back(std::move(pair));
        }
    }
    return report;
}

std::string BalanceCheck::Report::Table() const {
    std::string table = Pad("chair", 14) + Pad("budget", 8) + Pad("cheapest win", 14) + Pad("won", 5) +
                        Pad("win share", 22) + "cheapest winning set\n";
    for (const Pair& pair : pairs) {
        char share[64];
        std::snprintf(share, sizeof share, "%5.1f%% (%llu/%llu)", 100.0 * pair.WinShare(),
                      static_cast<unsigned long long>(pair.wins),
                      static_cast<unsigned long long>(pair.plays));
        std::string set;
        for (const std::string& name : pair.cheapestWinSet)
            set += (set.empty() ? "" : ", ") + name;
        table += Pad(pair.chair, 14) + Pad(std::to_string(pair.budget), 8) +
                 Pad(pair.cheapestWinCost < 0 ? "none" : std::to_string(pair.cheapestWinCost), 14) +
                 Pad(pair.Winnable() ? "yes" : "no", 5) + Pad(share, 22) + set + "\n";
    }
    return table;
}

} // namespace Tools
