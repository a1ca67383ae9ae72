#pragma once
// A bot that plays chair levels through the same pointer input a person gives: it starts the
// level, confirms the order, buys the cheapest affordable detail of the cheapest group while
// anything is affordable (so it meets the goal whenever the budget can), sprays each painting
// pass in rows over the chair (in the customer's wished colour, most of the time), finishes, and
// presses next level. The bot's own choices come from a generator of its own, seeded here: drawing from the game's would
// shift every later draw of the game, and a replay, which has no bot, would draw differently.
#include "engine/math/Vector.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Engine {
class Runtime;
class SceneObject;
} // namespace Engine

namespace Autoplay {

/// How the bot paints a level: careful (the wished colour, each pass until its bar is nearly full),
/// hasty (the wished colour, each pass only until the next-part button shows) or careless (hasty,
/// and not in the wished colour).
enum class PaintStyle { Careful, Hasty, Careless };

struct LevelResult {
    std::string scene;
    int budget = 0;
    int groupsBought = 0;
    bool goalAffordable = false; // the budget could meet the goal when the shop opened
    int passesPainted = 0;
    bool won = false;
    PaintStyle style = PaintStyle::Careful;
    /// The reward of the level (from its "reward" report): stars, coins, the coin count after.
    int stars = 0;
    int coins = 0;
    int money = 0;
    float coverage = 0.0f;
    float wishShare = 0.0f;
    /// Colours bought in the collection before the level.
    std::vector<std::string> unlocked;
    std::string customerState; // the customer's animator state at the verdict
    bool finished = false;     // false when the bot got stuck; problem says where
    std::string problem;
    std::string Line(int level) const;
};

class AutoPlayer {
public:
    AutoPlayer(Engine::Runtime& runtime, double frameSeconds = 1.0 / 30.0, uint64_t seed = 1);

    /// Plays the level that is loaded (or loading) to its verdict and presses next level.
    LevelResult PlayLevel();

    /// Called at each stage of a level ("1-menu", "2-order", "3-shop", "4-painting", "5-final",
    /// "6-result") once the camera has settled there, to take a picture. With a handler set the
    /// bot lingers at those moments, so a run with pictures is not frame for frame one without.
    using MomentHandler = std::function<void(const std::string& moment)>;
    void SetMomentHandler(MomentHandler handler) { _onMoment = std::move(handler); }

private:
    bool WaitFor(const std::string& path, double seconds);
    bool Tap(const std::string& path);
    bool Tap(Engine::SceneObject& object);
    void WaitUntilItTakesInput(const Engine::SceneObject& object);
    void Drag(const std::string& path, Engine::Vector2 delta, int frames);
    void Frames(int count);
    Engine::SceneObject* Find(const std::string& path) const;
    bool IsShown(const std::string& path) const;
    void Shop(LevelResult& result);
    void Paint(LevelResult& result);
    void Collect(LevelResult& result);
    void PickSwatch(LevelResult& result);
    PaintStyle DrawStyle();
    float PassRatio() const;
    /// Sweeps of rows over the chair, turning the view between them, until the pass's bar is
    /// nearly full or stops growing (or, untilButton, until the next-part button shows).
    bool PaintRows(int maxSweeps, bool untilButton);
    /// Drags the spray can to a point of its local range, at about this many pixels a frame.
    void MoveCanTo(float x, float y, float pixelsPerFrame);
    void Moment(const std::string& name);

    Engine::Runtime& _runtime;
    double _frameSeconds;
    MomentHandler _onMoment;
    std::mt19937_64 _random;
};

} // namespace Autoplay
