/*
 * Scores a finished chair level and stages its reward. At start it adds swatches for unlocked
 * colours and picks the customer's wish from the swatches on offer; during painting it raises a
 * banner for a well painted pass. The first win or lost event measures the paint, turns it into
 * stars and coins and stores them, and the result waits until the win or lost panel is visible.
 * The per-frame update then drives everything visible from that state: wish labels, banner, flying
 * coins, coin counter, star timing and the camera circling the chair.
 */
#include "Velmora/Presenter/LevelReward.h"

#include "Template/CanvasControl.h"
#include "Template/LevelManager.h"
#include "Velmora/Component/Confetti.h"
#include "Velmora/Model/RewardConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/DetailPart.h"
#include "Velmora/Presenter/GUI/OrderReceivingGUIPresenter.h"
#include "Velmora/Presenter/GUI/PaintingGUIPresenter.h"
#include "Velmora/Presenter/GUI/RootGUI.h"
#include "Velmora/Presenter/GUI/SprayListItem.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "Velmora/Systems/GameSounds.h"
#include "Velmora/Systems/RewardSounds.h"
#include "Velmora/Systems/RewardStore.h"
#include "Velmora/Systems/StarRating.h"

#include "engine/audio/Audio.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Instantiate.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/services/FileOffer.h"
#include "engine/services/GameReport.h"
#include "engine/ui/Outline.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <filesystem>
#include <glm/glm.hpp>
#include <cmath>

namespace Velmora::Presenter {

// Set by the first component created; later ones leave it unchanged.
Engine::Ref<LevelReward> LevelReward::Instance;

namespace {
Engine::TypeRegistration<LevelReward, Engine::Component> registration;

// Seconds between two stars lighting up on the result, and also the wait before the first one.
constexpr float StarInterval = 0.35f;
constexpr float FlightSeconds = 0.75f;
constexpr float PerfectSeconds = 1.4f;
// Has to agree with the authored list: the first six swatches supply the column positions for the
// rows above.
constexpr size_t SwatchesPerRow = 6;
constexpr float SwatchRowStep = 150.0f;

// Null while no config asset is loaded, so callers check it and skip their part of the reward.
const Model::RewardConfigData* Config() {
    auto* asset = Model::ConfigDataSO<Model::RewardConfigData>::Instance();
    return asset ? &asset->Data() : nullptr;
}

bool Shown(const Engine::Ref<Engine::SceneObject>& object) {
    return object && object->ActiveInHierarchy();
}

// Compares the object's own flag, not its visibility in the hierarchy, and calls SetActive just on
// a change, since OnUpdate asks for the same state frame after frame.
void Show(const Engine::Ref<Engine::SceneObject>& object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

// Three decimals for the report. Rounding as a double avoids the tail a float would print: two
// thirds becomes 0.667.
double Rounded(float value) {
    return std::round(static_cast<double>(value) * 1000.0) / 1000.0;
}

// Fills the first "{0}"; a format without one comes back unchanged.
std::string Replace(std::string format, const std::string& value) {
    size_t at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, value);
    return format;
}
} // namespace

void LevelReward::Describe(Engine::TypeBuilder<LevelReward>& type) {
    type.ExecutionOrder(2);
    type.Field("coinText", &LevelReward::coinText)
        .Field("coinTarget", &LevelReward::coinTarget)
        .Field("orderWish", &LevelReward::orderWish)
        .Field("orderWishText", &LevelReward::orderWishText)
        .Field("orderWishSwatch", &LevelReward::orderWishSwatch)
        .Field("paintWish", &LevelReward::paintWish)
        .Field("paintWishText", &LevelReward::paintWishText)
        .Field("paintWishSwatch", &LevelReward::paintWishSwatch)
        .Field("perfectBanner", &LevelReward::perfectBanner)
        .Field("result", &LevelReward::result)
        .Field("stars", &LevelReward::stars)
        .Field("coinsEarnedText", &LevelReward::coinsEarnedText)
        .Field("scoreText", &LevelReward::scoreText)
        .Field("flyingCoin", &LevelReward::flyingCoin)
        .Field("confetti", &LevelReward::confetti)
        .Field("revealCamera", &LevelReward::revealCamera)
        .Field("revealImage", &LevelReward::revealImage)
        .Field("saveButton", &LevelReward::saveButton)
        .Field("saveText", &LevelReward::saveText)
        .Method("SavePicture", &LevelReward::SavePicture)
        .Field("starOn", &LevelReward::starOn)
        .Field("starOff", &LevelReward::starOff);
}

// Depends on nothing but the level and the count, so a replayed level repeats its wish as long as
// the number of offered colours stays the same. The result lies in 0 to count - 1, or is -1 when
// nothing is on offer.
int LevelReward::WishIndex(int levelNumber, int count) {
    if (count <= 0) return -1;
    // A fixed mix of the level number, so neighbouring levels rarely wish alike; no draw from the
    // shared generator, which would shift the chair, customer and budget draws of every level.
    uint32_t x = static_cast<uint32_t>(levelNumber) * 0x9E3779B1u;
    // The products wrap around in unsigned arithmetic, which is well defined; the shifts carry
    // high bits down into the low ones that the remainder depends on.
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    // The remainder is taken while x is still unsigned, so the index cannot turn negative.
    return static_cast<int>(x % static_cast<uint32_t>(count));
}

// Index of the first journey entry with this scene name, or -1 when there is no config or no entry
// matches.
int LevelReward::JourneyRoomOf(const std::string& scene) {
    const Model::RewardConfigData* config = Config();
    if (!config) return -1;
    for (size_t i = 0; i < config->journey.size(); ++i) {
        if (config->journey[i].scene == scene) return static_cast<int>(i);
    }
    return -1;
}

void LevelReward::OnCreate() {
    if (!Instance) Instance = this;
}

// The coins are separate scene objects, so those still in the air are destroyed here along with
// the component.
void LevelReward::OnDestroy() {
    for (Flight& flight : _flights) {
        if (flight.coin) Engine::Object::Destroy(flight.coin.Get());
    }
}

// Order matters here: the overlays are hidden first, so they are also hidden in a level without a
// chair. The swatches are then added before the wish is picked, so that an unlocked colour can be
// wished for.
void LevelReward::OnStart() {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    if (runtime) _rootGUI = runtime->ActiveScene().FindFirst<GUI::RootGUI>();
    _unit = Systems::BuildingUnitProvider::ProvidedUnit();
    Show(perfectBanner, false);
    Show(result, false);
    Show(orderWish, false);
    Show(paintWish, false);
    // This one is the template for the flight; StartCoinFlight copies it and switches the copies
    // on.
    if (flyingCoin) flyingCoin->SetActive(false);
    if (revealCamera) {
        // Authored below the screen layer's canvas, whose scale would skew its view.
        revealCamera->GetSceneObject().SetParent(nullptr, false);
        // Stays off until ShowResult needs its picture, and OnUpdate switches it off again when
        // the panel closes.
        revealCamera->SetEnabled(false);
    }
    if (saveButton) saveButton->onClick.AddListener([this] { SavePicture(); }, this);
    if (!_rootGUI || !_unit) return; // not a chair level: only the coin count shows
    AddUnlockedSwatches();
    PickWish();
    if (LevelManager* manager = LevelManager::Instance.Get()) {
        _win = manager->OnLevelWin.Subscribe([this] { OnVerdict(true); }, this);
        _lost = manager->OnLevelLost.Subscribe([this] { OnVerdict(false); }, this);
    }
    _ratio = _unit->DetailPartPaintedRatioUpdated.Subscribe(this, &LevelReward::OnPassRatio);
    if (runtime) {
        int room = JourneyRoomOf(runtime->ActiveSceneName());
        if (room >= 0) Systems::RewardStore::MarkRoomSeen(room);
    }
}

// Copies the first swatch for every unlocked colour that has a cost; colours with a cost of zero
// or less are passed over. With more than six swatches in total, the whole list is laid out again
// in rows.
void LevelReward::AddUnlockedSwatches() {
    const Model::RewardConfigData* config = Config();
    GUI::PaintingGUIPresenter* painting = _rootGUI->PaintingPresenter.Get();
    if (!config || !painting || !painting->sprayListContent) return;
    Engine::SceneObject& list = painting->sprayListContent->GetSceneObject();
    if (list.ChildCount() == 0) return;
    Engine::SceneObject* sample = list.Child(0);
    // Authored swatches come first and copies are appended, so the first six entries are the
    // authored ones where the list has that many.
    std::vector<Engine::SceneObject*> swatches;
    for (size_t i = 0; i < list.ChildCount(); ++i)
        swatches.push_back(list.Child(i));
    for (size_t i = 0; i < config->colours.size(); ++i) {
        const Model::PaintColour& colour = config->colours[i];
        if (colour.cost <= 0 || !Systems::RewardStore::IsColourUnlocked(static_cast<int>(i))) continue;
        Engine::SceneObject* copy = Engine::Instantiate(*sample, &list);
        if (!copy) continue;
        copy->SetName("Swatch" + std::to_string(swatches.size()));
        if (auto* item = copy->GetComponent<GUI::SprayListItem>()) item->color = colour.color;
        if (auto* image = copy->GetComponent<Engine::Image>()) image->color = colour.color;
        // The sample may be the picked swatch: the copy starts unpicked.
        if (auto* outline = copy->GetComponent<Engine::Outline>()) outline->SetEnabled(false);
        copy->GetTransform().SetLocalScale(Engine::Vector3(1.0f));
        swatches.push_back(copy);
    }
    // A single row keeps its authored positions.
    if (swatches.size() <= SwatchesPerRow) return;
    // Rows of six from the bottom up, in the authored columns; the strip behind grows with them.
    std::vector<float> columns;
    // A swatch without a RectTransform adds no column, which is why the layout below wraps by the
    // number of columns actually found.
    for (size_t i = 0; i < SwatchesPerRow && i < swatches.size(); ++i) {
        if (auto* rect = swatches[i]->GetComponent<Engine::RectTransform>()) columns.push_back(rect->anchoredPosition.x);
    }
    // Rounds up: 6 swatches make 1 row, 7 to 12 make 2.
    size_t rows = (swatches.size() + SwatchesPerRow - 1) / SwatchesPerRow;
    // With 8 swatches, index 7 lands in column 1 of row 1, at a height of 150.
    for (size_t i = 0; i < swatches.size(); ++i) {
        auto* rect = swatches[i]->GetComponent<Engine::RectTransform>();
        if (!rect || columns.empty()) continue;
        rect->anchoredPosition = {columns[(i % SwatchesPerRow) % columns.size()],
                                  SwatchRowStep * static_cast<float>(i / SwatchesPerRow)};
    }
    // Just the rows beyond the first add height, so two rows grow the strip by 150. Moving it up
    // by half of that, 75, keeps its lower edge in place when its pivot is at the centre.
    float grow = SwatchRowStep * static_cast<float>(rows - 1);
    Engine::SceneObject& screen = painting->GetSceneObject();
    for (size_t i = 0; i < screen.ChildCount(); ++i) {
        Engine::SceneObject* child = screen.Child(i);
        if (child->Name() != "SwatchBack") continue;
        if (auto* rect = child->GetComponent<Engine::RectTransform>()) {
            rect->sizeDelta.y += grow;
            rect->anchoredPosition.y += grow * 0.5f;
        }
    }
}

// Chooses the wish for this level and writes it to both the order and the painting labels. When no
// swatch has a named colour, _hasWish is not set and OnUpdate keeps the labels hidden.
void LevelReward::PickWish() {
    const Model::RewardConfigData* config = Config();
    GUI::PaintingGUIPresenter* painting = _rootGUI->PaintingPresenter.Get();
    if (!config || !painting || !painting->sprayListContent) return;
    // Only the colours this level's swatches offer: never a wish the player cannot paint.
    std::vector<const Model::PaintColour*> offered;
    Engine::SceneObject& list = painting->sprayListContent->GetSceneObject();
    for (size_t i = 0; i < list.ChildCount(); ++i) {
        auto* item = list.Child(i)->GetComponent<GUI::SprayListItem>();
        // Swatches whose colour has no name in the config are left out, since the wish is told to
        // the player by name.
        const Model::PaintColour* named = item ? Systems::PaintScore::NameOf(*config, item->color) : nullptr;
        if (named) offered.push_back(named);
    }
    int index = WishIndex(Engine::Settings::GetInt("NumLevel"), static_cast<int>(offered.size()));
    if (index < 0) return;
    _wishName = offered[static_cast<size_t>(index)]->name;
    _wishColour = offered[static_cast<size_t>(index)]->color;
    _hasWish = true;
    if (orderWishText) orderWishText->text = Replace(config->wishFormat, _wishName);
    if (orderWishSwatch) orderWishSwatch->color = _wishColour;
    if (paintWishText) paintWishText->text = "Wish: " + _wishName;
    if (paintWishSwatch) paintWishSwatch->color = _wishColour;
}

// Runs on every ratio update of the unit, but celebrates a pass once: further updates above the
// threshold carry the same group index and stop at the comparison with _perfectPass.
void LevelReward::OnPassRatio(float ratio) {
    const Model::RewardConfigData* config = Config();
    if (!config || !_unit || ratio < config->perfectPassRatio) return;
    int pass = _unit->NextPaintingGroupIndex();
    if (pass == _perfectPass) return;
    _perfectPass = pass;
    ++_perfectShown;
    // OnUpdate counts this down and hides the banner, earlier if the painting screen closes.
    _perfectLeft = PerfectSeconds;
    Show(perfectBanner, true);
    Engine::Audio::Play(Systems::RewardSounds::Perfect);
}

// Pays out for the first verdict and ignores later ones, so a repeated win or lost event cannot
// add the coins twice. Without a config it returns before _scored is set, and then no result is
// shown either.
void LevelReward::OnVerdict(bool won) {
    if (_scored) return;
    const Model::RewardConfigData* config = Config();
    if (!config) return;
    // The entries point at textures and masks owned by the chair's parts, so the list is used
    // within this call and not kept.
    std::vector<Systems::PaintScore::Surface> surfaces;
    if (BuildingUnit* unit = _unit.Get()) {
        for (const Engine::Ref<Detail>& detail : unit->ActiveDetails()) {
            const auto* parts = detail ? detail->Parts() : nullptr;
            if (!parts) continue;
            for (const Engine::Ref<DetailPart>& part : *parts) {
                Engine::PaintChangeCounter* counter = part ? part->ChangeCounter() : nullptr;
                auto* texture = part ? part->GetComponent<Engine::PaintableTexture>() : nullptr;
                // A part needs both a counter and a paintable texture to be measured; others do
                // not enter the score.
                if (!counter || !texture) continue;
                counter->Recount(); // builds its mask if it never counted (a pass left unpainted)
                surfaces.push_back({&texture->Texture(), &counter->CountedMask(), counter->downsampleSteps});
            }
        }
    }
    // The steps build on each other: the measured coverage and wish share decide the stars, and
    // the stars decide the coins.
    _score = Systems::PaintScore::Measure(surfaces, _wishColour);
    _won = won;
    _stars = Systems::StarRating::Stars(won, _score.coverage, _score.wishShare, *config);
    _coins = Systems::StarRating::Coins(_stars, *config);
    _scored = true;
    if (_coins > 0) {
        // The full sum is stored at once, whatever happens to the animation. StartCoinFlight holds
        // it back from the counter alone.
        Systems::RewardStore::AddMoney(_coins);
        StartCoinFlight(_coins);
    }
    Engine::Runtime* runtime = Engine::Runtime::Current();
    int room = runtime ? JourneyRoomOf(runtime->ActiveSceneName()) : -1;
    Systems::RewardStore::AddJourneyStars(room, _stars);
    if (coinsEarnedText) coinsEarnedText->text = won ? "+" + std::to_string(_coins) + " coins" : "No coins this time";
    if (scoreText)
        scoreText->text = Systems::StarRating::Reason(won, _score.coverage, _score.wishShare, _wishName, *config);
    Engine::GameReport::Write("reward", {{"level", Engine::Settings::GetInt("NumLevel")},
                                         {"won", won},
                                         {"stars", _stars},
                                         {"coins", _coins},
                                         {"coverage", Rounded(_score.coverage)},
                                         {"wish", _wishName},
                                         {"wishShare", Rounded(_score.wishShare)},
                                         {"money", Systems::RewardStore::Money()}});
    // Raised last, so listeners find the score, stars and coins set and the money already added.
    Rewarded.Raise(_stars);
}

// Sends copies of the template coin from the customer to the counter. Without a template or target
// it returns before _flightCoinsLeft is set, so the counter shows the new sum at once.
void LevelReward::StartCoinFlight(int coins) {
    Engine::Audio::Play(Systems::GameSounds::Coins);
    if (!flyingCoin || !coinTarget) return;
    // Fallback start, used when there is no customer or main camera, or when the point is behind
    // the camera.
    Engine::Vector2 from{540.0f, 900.0f};
    if (CustomerPresenter* customer = CustomersProvider::ProvidedCustomer().Get()) {
        if (Engine::Camera* camera = Engine::Camera::Main()) {
            Engine::Vector3 point = camera->WorldToScreenPoint(customer->GetTransform().Position() +
                                                               Engine::Vector3(0.0f, 1.0f, 0.0f));
            if (point.z > 0.0f) from = {point.x, point.y};
        }
    }
    Engine::Vector2 to = coinTarget->ScreenRect().Center();
    // One flying coin stands for about four earned ones, within 3 to 10: 8 coins send 3, 20 send
    // 5, 100 send 10.
    int count = std::clamp(coins / 4, 3, 10);
    // OnUpdate subtracts this from the stored money, so the counter starts from the old sum and
    // climbs as coins land.
    _flightCoinsLeft = coins;
    Engine::SceneObject* parent = flyingCoin->Parent();
    for (int i = 0; i < count; ++i) {
        Engine::SceneObject* coin = Engine::Instantiate(*flyingCoin, parent);
        if (!coin) continue;
        coin->SetActive(true);
        Flight flight;
        flight.coin = coin;
        // A fixed scatter of up to 45 sideways and 35 up or down, without random draws: coin 0 is
        // offset by (-45, -35), coin 1 by (-8, 18).
        flight.from = from + Engine::Vector2(static_cast<float>((i * 37) % 90 - 45), static_cast<float>((i * 53) % 70 - 35));
        flight.to = to;
        // Coins leave one after another; the tenth waits 0.63 s and lands after about 1.38 s.
        flight.delay = 0.07f * static_cast<float>(i);
        _flights.push_back(flight);
    }
    // Places the copies at their start now; otherwise they could be drawn once at the template's
    // position.
    UpdateFlight(0.0f);
}

// Moves each coin, removes those that have arrived and lowers the amount still held back from the
// counter.
void LevelReward::UpdateFlight(float dt) {
    size_t total = _flights.size();
    for (Flight& flight : _flights) {
        flight.time += dt;
        // Negative before the delay has passed, so the clamp keeps a waiting coin at its start.
        float t = std::clamp((flight.time - flight.delay) / FlightSeconds, 0.0f, 1.0f);
        // Fast at first, slowing towards the target: halfway through the time a coin has covered
        // 0.75 of the way. The sine below lifts the path by up to 160 in the middle and by nothing
        // at either end.
        float eased = 1.0f - (1.0f - t) * (1.0f - t);
        Engine::SceneObject* coin = flight.coin.Get();
        if (!coin) continue;
        if (auto* rect = coin->GetComponent<Engine::RectTransform>())
            rect->anchoredPosition = flight.from + (flight.to - flight.from) * eased +
                                     Engine::Vector2(0.0f, 160.0f * std::sin(eased * 3.14159f));
        if (t >= 1.0f) {
            Engine::Object::Destroy(coin);
            flight.coin = nullptr;
        }
    }
    // Also drops entries whose coin was destroyed elsewhere, so a lost coin cannot keep the flight
    // going.
    std::erase_if(_flights, [](const Flight& flight) { return !flight.coin; });
    // Shrinks the held amount in proportion to the coins still flying: with 20 held and 5 in the
    // air, one landing leaves 20 * 4 / 5 = 16. The division rounds down, and the last landing sets
    // zero outright so that the counter ends on the stored sum.
    if (total > 0 && _flights.empty()) _flightCoinsLeft = 0;
    else if (total > 0) _flightCoinsLeft = _flightCoinsLeft * static_cast<int>(_flights.size()) / static_cast<int>(total);
}

// Called from OnUpdate when the win or lost panel is visible and the result is not. It resets the
// star clock, star colours, camera angle and save message, so reopening the panel plays the reveal
// from the start.
void LevelReward::ShowResult() {
    Show(result, true);
    // The lost panel has a second button where the stars go on a win: there the stars and coins
    // stay hidden (there are none) and the rest moves below its buttons.
    if (!_won && result) {
        struct Place {
            const char* name;
            Engine::Vector2 position, size;
        };
        const Place lostPlaces[] = {{"RevealFrame", {-255.0f, 245.0f}, {440.0f, 440.0f}},
                                    {"SaveButton", {255.0f, 390.0f}, {440.0f, 132.0f}},
                                    {"Saved", {255.0f, 270.0f}, {500.0f, 90.0f}},
                                    {"Score", {255.0f, 125.0f}, {500.0f, 170.0f}}};
        for (size_t i = 0; i < result->ChildCount(); ++i) {
            Engine::SceneObject* child = result->Child(i);
            // Matches by the beginning of the name, so every child whose name starts with "Star"
            // is hidden.
            if (child->Name().rfind("Star", 0) == 0 || child->Name() == "CoinsEarned") child->SetActive(false);
            for (const Place& place : lostPlaces) {
                if (child->Name() != place.name) continue;
                if (auto* rect = child->GetComponent<Engine::RectTransform>()) {
                    rect->anchoredPosition = place.position;
                    rect->sizeDelta = place.size;
                }
            }
        }
    }
    // Starts the star timing in OnUpdate, which ignores a clock below zero.
    _resultClock = 0.0f;
    for (const Engine::Ref<Engine::Image>& star : stars) {
        if (star) star->color = starOff;
    }
    if (_won && confetti) confetti->Burst();
    if (revealCamera) revealCamera->SetEnabled(true);
    if (saveText) saveText->text = "";
    _revealAngle = 0.0f;
    // Puts the camera in place at once, without waiting for the next time step.
    UpdateReveal(0.0f);
}

// Circles the camera round the chair and reports finished captures. OnUpdate calls it while the
// result is visible, so a save message also appears just during that time.
void LevelReward::UpdateReveal(float dt) {
    constexpr float DegreesPerSecond = 35.0f, Distance = 2.3f, Height = 0.8f, LookHeight = -0.05f;
    BuildingUnit* unit = _unit.Get();
    Engine::Camera* camera = revealCamera.Get();
    if (!unit || !camera) return;
    // At 35 degrees a second a full turn takes a little over 10 s; the remainder keeps the angle
    // from growing without limit.
    _revealAngle = std::fmod(_revealAngle + DegreesPerSecond * dt, 360.0f);
    // Round the chair's middle: its own origin is at its feet.
    Engine::Vector3 chair = unit->GetTransform().Position() + Engine::Vector3(0.0f, 0.5f, 0.0f);
    // The extra 40 degrees set the opening view: at angle 0 the camera stands about 1.48 along x
    // and 1.76 along z from the chair.
    float radians = glm::radians(_revealAngle + 40.0f);
    Engine::Transform& view = camera->GetTransform();
    view.SetPosition(chair + Engine::Vector3(std::sin(radians) * Distance, Height, std::cos(radians) * Distance));
    view.LookAt(chair + Engine::Vector3(0.0f, LookHeight, 0.0f), Engine::Vector3(0.0f, 1.0f, 0.0f));
    // The capture count changes when a capture is done, so comparing it with the last one seen
    // writes the message once for each capture, even a failed one. If the file cannot be offered
    // for sharing, the player is shown its path instead.
    if (revealImage && saveText && revealImage->Captures() != _capturesSeen) {
        _capturesSeen = revealImage->Captures();
        const std::string& path = revealImage->LastCapture();
        if (!revealImage->LastCaptureSucceeded())
            saveText->text = "The picture could not be saved.";
        else if (Engine::FileOffer::Offer(path, std::filesystem::path(path).filename().string(), "image/png"))
            saveText->text = "Your picture is ready to share.";
        else
            saveText->text = "Saved: " + path;
    }
}

// Only requests the capture; the outcome arrives later through the capture count that UpdateReveal
// watches. The file goes beside the settings file, or into the temporary folder when settings are
// not kept on disk. The name holds just the level number, so saving a level again uses the same
// path.
void LevelReward::SavePicture() {
    if (!revealImage) return;
    const Engine::SettingsStore& store = Engine::Settings::Store();
    std::filesystem::path folder = store.IsPersistent() ? std::filesystem::path(store.Path()).parent_path()
                                                        : std::filesystem::temp_directory_path();
    std::string name = "velmora-chair-level" + std::to_string(Engine::Settings::GetInt("NumLevel")) + ".png";
    revealImage->RequestCapture((folder / name).string());
    if (saveText) saveText->text = "Saving...";
}

void LevelReward::OnUpdate() {
    // Unscaled time keeps the coins, stars and camera moving when the game's time scale is zero.
    float dt = Engine::Time::UnscaledDeltaTime();
    GUI::RootGUI* gui = _rootGUI.Get();
    bool orderShown = gui && gui->OrderReceivingPresenter &&
                      gui->OrderReceivingPresenter->GetSceneObject().ActiveInHierarchy();
    bool paintShown = gui && gui->PaintingPresenter && gui->PaintingPresenter->GetSceneObject().ActiveInHierarchy();
    CanvasControl* canvas = CanvasControl::Instance.Get();
    bool menu = canvas && Shown(canvas->_panelMenu);
    // An open menu hides the order wish as well, even while the order screen is active.
    Show(orderWish, _hasWish && orderShown && !menu);
    Show(paintWish, _hasWish && paintShown);
    if (_perfectLeft > 0.0f) {
        _perfectLeft -= dt;
        if (_perfectLeft <= 0.0f || !paintShown) {
            _perfectLeft = 0.0f;
            Show(perfectBanner, false);
        }
    }
    // Comes before the counter below, so a landing coin shows in the sum in the same frame.
    if (!_flights.empty()) UpdateFlight(dt);
    int money = Systems::RewardStore::Money() - _flightCoinsLeft;
    // The text is rebuilt just when the shown sum changes.
    if (coinText && money != _shownMoney) {
        _shownMoney = money;
        coinText->text = std::to_string(money);
    }
    bool panel = canvas && (Shown(canvas->_panelWin) || Shown(canvas->_panelLost));
    // The verdict can come before its panel, so the score waits here until the panel is visible.
    if (_scored && panel && !Shown(result)) ShowResult();
    if (!panel && Shown(result)) {
        Show(result, false);
        if (revealCamera) revealCamera->SetEnabled(false);
    }
    if (Shown(result)) UpdateReveal(dt);
    if (_resultClock >= 0.0f && Shown(result)) {
        float before = _resultClock;
        _resultClock += dt;
        for (size_t i = 0; i < stars.size(); ++i) {
            // The stars are due at 0.35, 0.70 and 1.05 s and so on. Each lights in the one frame
            // whose step crosses its time: going from 0.30 to 0.40 lights the first. A long frame
            // can light several, and stars beyond the earned number stay off.
            float at = StarInterval * static_cast<float>(i + 1);
            if (static_cast<int>(i) >= _stars || before >= at || _resultClock < at) continue;
            if (stars[i]) stars[i]->color = starOn;
            Engine::Audio::Play(Systems::RewardSounds::Star);
        }
    }
}

} // namespace Velmora::Presenter
