#pragma once
// The reward loop of a chair level, beside the stages and never inside them: it draws no random
// number and changes no rule. At start it adds the unlocked colours to the painting swatches and
// takes the customer's wish from them (derived from the stored level number); while painting it
// shows "Perfect!" once per pass whose bar reaches the configured share; at the verdict it scores
// the finished chair, pays the coins into Economics, adds the stars to the journey and writes the
// "reward" report; on the result panel it fills the stars one by one, in real time, since game
// time is stopped there. Its widgets are authored in templates/RewardLayer.json.
#include "Velmora/Systems/PaintScore.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/camera/Camera.h"
#include "engine/render/CameraImage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Velmora::Presenter {

class BuildingUnit;
}
namespace Velmora::Component {
class Confetti;
}
namespace Velmora::Presenter {
namespace GUI {
class RootGUI;
}

class LevelReward : public Engine::Component {
public:
    static Engine::Ref<LevelReward> Instance;

    /// The header's coin count.
    Engine::Ref<Engine::Text> coinText;
    /// Where flying coins end (the header's coin icon).
    Engine::Ref<Engine::RectTransform> coinTarget;
    /// Shown with the order screen: the wish in words and its swatch.
    Engine::Ref<Engine::SceneObject> orderWish;
    Engine::Ref<Engine::Text> orderWishText;
    Engine::Ref<Engine::Image> orderWishSwatch;
    /// Shown with the painting screen: a small tag by the swatches.
    Engine::Ref<Engine::SceneObject> paintWish;
    Engine::Ref<Engine::Text> paintWishText;
    Engine::Ref<Engine::Image> paintWishSwatch;
    Engine::Ref<Engine::SceneObject> perfectBanner;
    /// Shown over the win and the lost panels.
    Engine::Ref<Engine::SceneObject> result;
    std::vector<Engine::Ref<Engine::Image>> stars;
    Engine::Ref<Engine::Text> coinsEarnedText;
    Engine::Ref<Engine::Text> scoreText;
    /// The reveal on the result panels: a camera of its own circles the finished chair in real
    /// time (game time is stopped there), seen through revealImage; "Save picture" writes it.
    Engine::Ref<Engine::Camera> revealCamera;
    Engine::Ref<Engine::CameraImage> revealImage;
    Engine::Ref<Engine::Button> saveButton;
    Engine::Ref<Engine::Text> saveText;
    /// Bursts over a won level's result panel.
    Engine::Ref<Velmora::Component::Confetti> confetti;
    /// Copied for each flying coin.
    Engine::Ref<Engine::SceneObject> flyingCoin;
    Engine::Color starOn{1.0f, 0.8f, 0.15f, 1.0f};
    Engine::Color starOff{0.25f, 0.25f, 0.3f, 0.9f};

    /// Raised with the stars when the verdict has been scored and paid.
    Engine::Event<int> Rewarded;

    static void Describe(Engine::TypeBuilder<LevelReward>& type);

    const std::string& WishName() const { return _wishName; }
    const Engine::Color& WishColour() const { return _wishColour; }
    bool HasWish() const { return _hasWish; }
    bool IsScored() const { return _scored; }
    const Systems::PaintScore& Score() const { return _score; }
    int Stars() const { return _stars; }
    int CoinsEarned() const { return _coins; }
    /// "Perfect!" banners shown in this level.
    int PerfectPasses() const { return _perfectShown; }

    /// The swatch the wish is drawn from: which index of count, for a level number.
    static int WishIndex(int levelNumber, int count);
    /// The journey room of a scene, or -1.
    static int JourneyRoomOf(const std::string& scene);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void AddUnlockedSwatches();
    void PickWish();
    void OnPassRatio(float ratio);
    void OnVerdict(bool won);
    void StartCoinFlight(int coins);
    void ShowResult();
    void UpdateFlight(float dt);
    void UpdateReveal(float dt);
    void SavePicture();

    Engine::Ref<GUI::RootGUI> _rootGUI;
    Engine::Ref<BuildingUnit> _unit;
    std::string _wishName;
    Engine::Color _wishColour = Engine::Color::White();
    bool _hasWish = false;
    bool _scored = false;
    bool _won = false;
    Systems::PaintScore _score;
    int _stars = 0;
    int _coins = 0;
    int _perfectShown = 0;
    int _perfectPass = -1;
    float _perfectLeft = 0.0f;
    float _resultClock = -1.0f;
    int _shownMoney = -1;
    float _revealAngle = 0.0f;
    int _capturesSeen = 0;
    struct Flight {
        Engine::Ref<Engine::SceneObject> coin;
        Engine::Vector2 from, to;
        float delay = 0.0f, time = 0.0f;
    };
    std::vector<Flight> _flights;
    int _flightCoinsLeft = 0;
    Engine::Subscription _ratio, _win, _lost;
};

} // namespace Velmora::Presenter
