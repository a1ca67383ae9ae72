/*
 * Plays one chair level from the menu to the verdict by sending pointer presses and drags to the
 * event system and stepping the runtime between them. PlayLevel sets the order: collection, order
 * screen, shop, painting, result panel, with Shop, Paint and Collect each filling in their part of
 * one LevelResult. These stages find screens by path and act through Tap and Drag, while prices,
 * balances and paint ratios are read straight from the game's objects. Game time moves on whenever
 * a helper steps frames, so what is shown has to be asked again after each action.
 */
#include "Autoplay/AutoPlayer.h"

#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/DetailListItem.h"
#include "Velmora/Presenter/GUI/DetailsGroupItem.h"
#include "Velmora/Presenter/GUI/DetailsList.h"
#include "Velmora/Presenter/GUI/WinGoal.h"
#include "Velmora/Systems/BudgetProvider.h"
#include "Velmora/Systems/Economy.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/GUI/SprayListItem.h"
#include "Velmora/Presenter/LevelReward.h"
#include "Velmora/Presenter/GUI/CollectionGUIPresenter.h"
#include "Velmora/Model/RewardConfigDataSO.h"
#include "Velmora/Presenter/Spraycan.h"
#include "Template/EventData.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "Velmora/Systems/PaintScore.h"
#include "Velmora/Systems/RewardStore.h"
#include "engine/paint/PaintChangeCounter.h"
#include "engine/paint/PaintableTexture.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Autoplay {

namespace {
const std::string ShopScreen = "GUI/Screens/ShopScreen";
const std::string PaintingScreen = "GUI/Screens/PaintingScreen";
// Taps and drags share this one finger, so each press has to be released before the next begins.
// EventData also follows one pointer id from press to release.
constexpr int PointerId = 0;
} // namespace

// Gives one log line, such as "level 3: scene A, budget 200, groups bought 4, passes painted 2,
// won, 3 stars, +50 coins (120)", where the last number is the coin count afterwards. The reward
// part is left out for a stuck level, whose reward fields still hold their defaults.
std::string LevelResult::Line(int level) const {
    std::string line = "level " + std::to_string(level) + ": scene " + scene + ", budget " +
                       std::to_string(budget) + ", groups bought " + std::to_string(groupsBought) +
                       ", passes painted " + std::to_string(passesPainted) + ", " +
                       (finished ? (won ? "won" : "lost") : "stuck");
    if (finished) {
        line += ", " + std::to_string(stars) + (stars == 1 ? " star" : " stars") + ", +" + std::to_string(coins) +
                " coins (" + std::to_string(money) + ")";
        for (const std::string& colour : unlocked)
            line += ", unlocked " + colour;
    }
    // Not tied to a stuck level: a purchase that failed in the shop leaves its note here even when
    // the level was played to its verdict.
    if (!problem.empty()) line += " (" + problem + ")";
    return line;
}

AutoPlayer::AutoPlayer(Engine::Runtime& runtime, double frameSeconds, uint64_t seed)
    : _runtime(runtime), _frameSeconds(frameSeconds), _random(seed) {}

void AutoPlayer::Frames(int count) {
    for (int i = 0; i < count; ++i)
        _runtime.Step(_frameSeconds);
}

// Looks the path up afresh in the scene that is active now, so a result should not be kept across
// a level change.
Engine::SceneObject* AutoPlayer::Find(const std::string& path) const {
    return _runtime.ActiveScene().Find(path);
}

bool AutoPlayer::IsShown(const std::string& path) const {
    Engine::SceneObject* object = Find(path);
    return object && object->ActiveInHierarchy();
}

// Checks before each step, so something already shown costs no frames. At 1/30 s a wait of 3
// seconds is about 90 steps, and the last step is followed by one more check.
bool AutoPlayer::WaitFor(const std::string& path, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / _frameSeconds) + 1; ++i) {
        if (IsShown(path)) return true;
        Frames(1);
    }
    return IsShown(path);
}

// Gives up after about one second of game time and returns nothing, so the caller presses whether
// or not the object takes input by then.
void AutoPlayer::WaitUntilItTakesInput(const Engine::SceneObject& object) {
    // A screen still coming in takes no tap: wait for it as a person would.
    for (int i = 0; i < static_cast<int>(1.0 / _frameSeconds) && !Engine::CanvasGroup::TakesInputAt(object);
         ++i)
        Frames(1);
}

// True means that the press and release were sent, not that the button did anything; callers that
// care check the outcome themselves, as Shop does with the balance.
bool AutoPlayer::Tap(Engine::SceneObject& object) {
    Engine::Vector2 point;
    if (!object.ActiveInHierarchy() || !Engine::ScenarioRunner::ScreenPointOf(object, point)) return false;
    WaitUntilItTakesInput(object);
    Engine::EventSystem* events = Engine::EventSystem::Current();
    events->PointerDown(PointerId, point);
    // The press is held for one frame so that the game updates with the finger down, and the frame
    // after the release lets its effects show before the caller looks again.
    Frames(1);
    events->PointerUp(PointerId, point);
    Frames(1);
    return true;
}

bool AutoPlayer::Tap(const std::string& path) {
    Engine::SceneObject* object = Find(path);
    return object && Tap(*object);
}

// Sends one move per frame, so an EventData area gets a fresh reading at each update. The frame
// count must be at least 1, or the release would jump the whole way without a move.
void AutoPlayer::Drag(const std::string& path, Engine::Vector2 delta, int frames) {
    Engine::SceneObject* area = Find(path);
    Engine::Vector2 start;
    if (!area || !Engine::ScenarioRunner::ScreenPointOf(*area, start)) return;
    WaitUntilItTakesInput(*area);
    Engine::EventSystem* events = Engine::EventSystem::Current();
    events->PointerDown(PointerId, start);
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
        // Each point is measured from the start, not from the previous point, so rounding does not
        // add up and the last move lands on start + delta, where the finger lifts.
        events->PointerMove(PointerId, start + delta * (static_cast<float>(i) / static_cast<float>(frames)));
        Frames(1);
    }
    events->PointerUp(PointerId, start + delta);
    Frames(1);
}

// Without a handler this returns before stepping any frames, so a plain run spends no time here;
// with one, each moment costs about 36 frames at 1/30 s.
void AutoPlayer::Moment(const std::string& name) {
    if (!_onMoment) return;
    // Camera blends take under a second.
    Frames(static_cast<int>(1.2 / _frameSeconds));
    _onMoment(name);
}

namespace {
/// The cheapest detail a person could buy in the tab's group now: neither the one the chair wears
/// nor one dearer than the balance, and a "no detail" one only when allowed. Of two alike a real
/// detail goes first.
Velmora::Presenter::GUI::DetailListItem* CheapestBuyable(const Velmora::Presenter::GUI::DetailsGroupItem& tab,
                                                         int balance, bool allowNone) {
    if (!tab.IsEnabled() || !tab.detailsList || !tab.detailsList->Available) return nullptr;
    Velmora::Presenter::GUI::DetailListItem* choice = nullptr;
    auto isNone = [](const Velmora::Presenter::Detail& detail) {
        return detail.RelatedSprite() && detail.RelatedSprite()->Name() == "StopIcon";
    };
    for (const auto& row : tab.detailsList->Items()) {
        Velmora::Presenter::Detail* detail = row ? row->RelatedDetail() : nullptr;
        if (!detail || detail->Init() || detail->Purchased() || detail->Price() > balance) continue;
        if (!allowNone && isNone(*detail)) continue;
        Velmora::Presenter::Detail* best = choice ? choice->RelatedDetail() : nullptr;
        // The strict comparison keeps the earlier row among equals, except that a real detail
        // replaces a "no detail" one of the same price.
        if (!best || detail->Price() < best->Price() ||
            (detail->Price() == best->Price() && isNone(*best) && !isNone(*detail)))
            choice = row.Get();
    }
    return choice;
}
} // namespace

// Buys until nothing more is affordable, a purchase fails or the shop closes, then presses on to
// painting. Affordability of the goal is judged before the first purchase, since the balance falls
// with each one.
void AutoPlayer::Shop(LevelResult& result) {
    Engine::SceneObject* tabs = Find(ShopScreen + "/Tabs");
    if (!tabs) return;
    auto tabAt = [tabs](size_t i) {
        return tabs->Child(i)->GetComponent<Velmora::Presenter::GUI::DetailsGroupItem>();
    };
    // Whether the goal is within the money: the cheapest buyable detail of each group, the
    // cheapest groups first, as many as the win needs.
    auto goalAffordable = [&](bool allowNone) {
        std::vector<int> cheapest;
        for (size_t i = 0; i < tabs->ChildCount(); ++i) {
            auto* tab = tabAt(i);
            // The price limit is lifted here because the sum below is what gets compared with the
            // balance.
            if (auto* row = tab ? CheapestBuyable(*tab, std::numeric_limits<int>::max(), allowNone) : nullptr)
                cheapest.push_back(row->RelatedDetail()->Price());
        }
        std::sort(cheapest.begin(), cheapest.end());
        const int needed = Velmora::Presenter::GUI::WinGoal::Needed(static_cast<int>(tabs->ChildCount()));
        long long cost = 0;
        for (int i = 0; i < needed && i < static_cast<int>(cheapest.size()); ++i)
            cost += cheapest[static_cast<size_t>(i)];
        // Say the win needs 3 groups and the cheapest prices are 50, 20, 90 and 40: the cost is 20
        // + 40 + 50 = 110, so a balance of 120 is enough. With fewer groups on offer than needed
        // the answer is no, whatever the money.
        return static_cast<int>(cheapest.size()) >= needed &&
               cost <= Velmora::Systems::Economy::Instance().Balance();
    };
    result.goalAffordable = goalAffordable(true);
    // A person wants real details, and takes a "no detail" one only when the goal needs it.
    const bool allowNone = result.goalAffordable && !goalAffordable(false);
    // A sensible player buys the cheapest group first, again and again, so the money meets as
    // many groups as it can: that is what the win counts.
    while (IsShown(ShopScreen)) {
        const int balance = Velmora::Systems::Economy::Instance().Balance();
        size_t bestTab = tabs->ChildCount();
        Velmora::Presenter::GUI::DetailListItem* choice = nullptr;
        for (size_t i = 0; i < tabs->ChildCount(); ++i) {
            auto* tab = tabAt(i);
            auto* row = tab ? CheapestBuyable(*tab, balance, allowNone) : nullptr;
            if (row && (!choice || row->RelatedDetail()->Price() < choice->RelatedDetail()->Price())) {
                choice = row;
                bestTab = i;
            }
        }
        if (!choice) break;
        auto* tab = tabAt(bestTab);
        // Tap ignores an inactive object, so the tab is opened before its row is pressed, and the
        // row is chosen before the buy button.
        Tap(*tabs->Child(bestTab));
        Tap(choice->GetSceneObject());
        Tap(ShopScreen + "/BuyButton");
        Frames(2);
        // A free detail leaves the balance unchanged, so a tab that became disabled also counts as
        // a purchase. If neither happened the loop must stop, or it would pick the same row again
        // without end.
        if (Velmora::Systems::Economy::Instance().Balance() < balance || !tab->IsEnabled()) {
            ++result.groupsBought;
        } else {
            result.problem = "a purchase in " + tabs->Child(bestTab)->Name() + " did not go through";
            break;
        }
    }
    if (IsShown(ShopScreen)) Tap(ShopScreen + "/NextButton");
    Frames(10);
}

float AutoPlayer::PassRatio() const {
    Velmora::Presenter::BuildingUnit* unit = Velmora::Systems::BuildingUnitProvider::ProvidedUnit().Get();
    if (!unit) return 0.0f;
    std::vector<Engine::PaintChangeCounter*> counters;
    for (const auto& counter : unit->ChangeCounters())
        counters.push_back(counter.Get());
    return Engine::PaintChangeCounter::CombinedRatio(counters);
}

PaintStyle AutoPlayer::DrawStyle() {
    // Mostly a careful painter in the wished colour; now and then in a hurry (stops at the next-part
    // button), or careless (in a hurry, and in a colour of its own liking); so a run shows every
    // star count.
    uint64_t roll = _random() % 20;
    // Out of 20 equally likely rolls, 0 to 10 are careful (55%), 11 to 15 hasty (25%) and 16 to 19
    // careless (20%).
    return roll < 11 ? PaintStyle::Careful : roll < 16 ? PaintStyle::Hasty : PaintStyle::Careless;
}

// Sorts the swatches into those within 0.01 of the customer's wish and the rest, then taps a
// random one of the fitting pool. Without a wish, all of them land in the rest.
void AutoPlayer::PickSwatch(LevelResult& result) {
    Engine::SceneObject* swatches = Find(PaintingScreen + "/Swatches");
    if (!swatches || swatches->ChildCount() == 0) return;
    Velmora::Presenter::LevelReward* reward = Velmora::Presenter::LevelReward::Instance.Get();
    std::vector<size_t> wished, others;
    for (size_t i = 0; i < swatches->ChildCount(); ++i) {
        auto* swatch = swatches->Child(i)->GetComponent<Velmora::Presenter::GUI::SprayListItem>();
        if (!swatch) continue;
        bool isWish = reward && reward->HasWish() &&
                      !Velmora::Systems::PaintScore::Differs(swatch->color, reward->WishColour(), 0.01f);
        (isWish ? wished : others).push_back(i);
    }
    // Each style falls back on the other pool when its own is empty: a careful painter without a
    // wished swatch takes another colour, and a careless one takes the wished colour if there is
    // nothing else.
    const std::vector<size_t>& pool =
        result.style != PaintStyle::Careless && !wished.empty() ? wished : (others.empty() ? wished : others);
    if (pool.empty()) return;
    Tap(*swatches->Child(pool[static_cast<size_t>(_random() % pool.size())]));
}

// Turns a distance in the can's local space into a finger movement by dividing by both speeds.
// With a can speed of 0.125 and an input speed of 0.5, a pixel is worth 0.0625 units, so 20 units
// take 320 pixels: 32 frames at 10 pixels a frame, 8 at 40.
void AutoPlayer::MoveCanTo(float x, float y, float pixelsPerFrame) {
    auto* can = _runtime.ActiveScene().FindFirst<Velmora::Presenter::Spraycan>();
    EventData* input = EventData::McThis.Get();
    // Both speeds end up in the divisor below, so zero has to be ruled out first.
    if (!can || !input || can->speed <= 0.0f || input->Speed <= 0.0f) return;
    // The position is read anew for each move, so an earlier move that fell short is made up for
    // by the next.
    Engine::Vector3 at = can->GetTransform().LocalPosition();
    float perPixel = can->speed * input->Speed;
    Engine::Vector2 delta{(x - at.x) / perPixel, (y - at.y) / perPixel};
    int frames = std::max(3, static_cast<int>(glm::length(delta) / pixelsPerFrame));
    Drag(PaintingScreen + "/DragArea", delta, frames);
}

bool AutoPlayer::PaintRows(int maxSweeps, bool untilButton) {
    // Rows a brush apart over the can's range, across the chair in the middle of the view; then
    // the can is held against the right side, which turns the view, and again, until the pass's
    // bar is nearly full or stops growing.
    constexpr float CoveredPass = 0.97f;
    constexpr int Rows = 6, TurnFrames = 120;
    auto* can = _runtime.ActiveScene().FindFirst<Velmora::Presenter::Spraycan>();
    if (!can) return false;
    const auto [left, right] = can->positionThresholdX;
    const auto [bottom, top] = can->positionThresholdY;
    float best = -1.0f;
    int stale = 0;
    bool ready = false;
    for (int sweep = 0; sweep < maxSweeps && stale < 2; ++sweep) {
        float side = -1.0f;
        for (int row = 0; row < Rows; ++row) {
            // Rows run through the middle of six equal bands, from the top down: a range of -3 to
            // 3 gives 2.5, 1.5, 0.5, -0.5, -1.5 and -2.5.
            float y = top - (top - bottom) * (static_cast<float>(row) + 0.5f) / static_cast<float>(Rows);
            // Strokes alternate in direction, so with a range centred on zero each row starts on
            // the side where the last one ended. For -2 to 2 the first goes from 1.4 to -1.4 and
            // the second back.
            float from = side < 0.0f ? right * 0.7f : left * 0.7f;
            MoveCanTo(from, y, 40.0f);
            MoveCanTo(-from, y, 10.0f);
            side = -side;
            if (untilButton) {
                // Gives the parts time to report before the button is looked for: 16 frames are
                // about 0.53 s at 1/30 s. A shorter frame step needs a larger count, here and
                // after the turn.
                Frames(16);
                if (IsShown(PaintingScreen + "/NextPartButton")) return true;
            }
        }
        Drag(PaintingScreen + "/DragArea", {1600.0f, 0.0f}, TurnFrames);
        Frames(16); // the parts report every 0.5 s
        ready = IsShown(PaintingScreen + "/NextPartButton");
        float ratio = PassRatio();
        if (ready && ratio >= CoveredPass) break;
        // A sweep must add more than 0.01 to the best ratio to count as progress, and two in a row
        // without it end the loop. Since best starts at -1, the first sweep counts as progress
        // even at a ratio of 0.
        stale = ratio > best + 0.01f ? 0 : stale + 1;
        best = std::max(best, ratio);
    }
    // Tells whether the next-part button was showing after the last sweep, which can be true well
    // below the covered ratio.
    return ready;
}

void AutoPlayer::Paint(LevelResult& result) {
    result.style = DrawStyle();
    PickSwatch(result);
    for (int pass = 0; pass < 4 && IsShown(PaintingScreen); ++pass) {
        // In a hurry: one sweep, leaving as soon as the next-part button shows.
        bool ready = result.style == PaintStyle::Careful ? PaintRows(3, false) : PaintRows(1, true);
        // Without the next-part button the pass cannot be left that way, so painting ends here and
        // the next-stage button is tried instead.
        if (!ready) break;
        if (pass == 0) Moment("4-painting");
        Tap(PaintingScreen + "/NextPartButton");
        ++result.passesPainted;
        Frames(2);
    }
    Tap(PaintingScreen + "/NextStageButton");
    Moment("5-final");
}

// Runs while the menu is up, before PlayLevel presses start. Buys at most one colour per level.
void AutoPlayer::Collect(LevelResult& result) {
    // With coins enough, the bot buys the cheapest colour it lacks, through the menu's collection.
    auto* collection = _runtime.ActiveScene().FindFirst<Velmora::Presenter::GUI::CollectionGUIPresenter>();
    auto* config = Velmora::Model::ConfigDataSO<Velmora::Model::RewardConfigData>::Instance();
    if (!collection || !config) return;
    int money = Velmora::Systems::RewardStore::Money(), choice = -1;
    const auto& colours = config->Data().colours;
    for (size_t i = 0; i < colours.size(); ++i) {
        int index = static_cast<int>(i);
        // Colours without a positive cost are not for sale here. With 100 coins and locked colours
        // at 0, 80, 60 and 150, the one at 60 is chosen.
        if (colours[i].cost <= 0 || colours[i].cost > money || Velmora::Systems::RewardStore::IsColourUnlocked(index))
            continue;
        if (choice < 0 || colours[i].cost < colours[static_cast<size_t>(choice)].cost) choice = index;
    }
    if (choice < 0 || !collection->openButton || !Tap(collection->openButton->GetSceneObject())) return;
    Frames(2);
    Engine::SceneObject* card = collection->CardOf(choice);
    for (size_t i = 0; card && i < card->ChildCount(); ++i) {
        if (card->Child(i)->Name() == "Buy") Tap(*card->Child(i));
    }
    // The store is asked again rather than trusting the tap, so a colour is reported only when it
    // really was unlocked.
    if (Velmora::Systems::RewardStore::IsColourUnlocked(choice))
        result.unlocked.push_back(colours[static_cast<size_t>(choice)].name);
    if (collection->closeButton) Tap(collection->closeButton->GetSceneObject());
    Frames(2);
}

// Each early return leaves finished false and puts the reason in problem, so a caller can tell a
// stuck level from a lost one.
LevelResult AutoPlayer::PlayLevel() {
    LevelResult result;
    if (!WaitFor("Canvas/Menu/StartButton", 5.0)) {
        result.scene = _runtime.ActiveSceneName();
        result.problem = "no start button";
        return result;
    }
    result.scene = _runtime.ActiveSceneName();
    Frames(2);
    Moment("1-menu");
    Collect(result);
    Tap("Canvas/Menu/StartButton");
    if (!WaitFor("GUI/Screens/OrderScreen/ConfirmButton", 3.0)) {
        result.problem = "no order to confirm";
        return result;
    }
    result.budget = Velmora::Systems::BudgetProvider::ProvidedBudget();
    Moment("2-order");
    Tap("GUI/Screens/OrderScreen/ConfirmButton");
    Frames(10);
    Moment("3-shop");
    Shop(result);
    if (!WaitFor(PaintingScreen, 2.0)) {
        result.problem = "the shop did not lead to painting";
        return result;
    }
    Paint(result);
    // Waits up to about six seconds of game time for either verdict panel; which one shows decides
    // between won and lost.
    for (int i = 0; i < static_cast<int>(6.0 / _frameSeconds); ++i) {
        if (IsShown("Canvas/Win/NextButton") || IsShown("Canvas/Lost/NextButton")) break;
        Frames(1);
    }
    result.won = IsShown("Canvas/Win/NextButton");
    if (!result.won && !IsShown("Canvas/Lost/NextButton")) {
        result.problem = "no result panel";
        return result;
    }
    Moment("6-result");
    result.finished = true;
    // Reward, coin count and customer state are read before the next-level button is pressed,
    // because that press loads another level.
    if (Velmora::Presenter::LevelReward* reward = Velmora::Presenter::LevelReward::Instance.Get()) {
        result.stars = reward->Stars();
        result.coins = reward->CoinsEarned();
        result.coverage = reward->Score().coverage;
        result.wishShare = reward->Score().wishShare;
    }
    result.money = Velmora::Systems::RewardStore::Money();
    if (Velmora::Presenter::CustomerPresenter* customer =
            Velmora::Presenter::CustomersProvider::ProvidedCustomer().Get()) {
        if (customer->animator) result.customerState = customer->animator->CurrentState();
    }
    Tap(result.won ? "Canvas/Win/NextButton" : "Canvas/Lost/NextButton");
    Frames(3); // the next level loads
    return result;
}

} // namespace Autoplay
