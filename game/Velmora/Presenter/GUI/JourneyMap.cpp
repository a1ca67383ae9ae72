/*
 * Shows the journey of rooms together with the menu panel. On creation it works out which room the
 * running scene belongs to and whether that room is new to the player; from then on each update
 * compares the panel's visibility with the map and the card and switches them to match. The stops,
 * star counts and round are written once, when the menu is first seen open, from the reward
 * configuration and the saved progress.
 */
#include "Velmora/Presenter/GUI/JourneyMap.h"

#include "Template/CanvasControl.h"
#include "Velmora/Model/RewardConfigDataSO.h"
#include "Velmora/Presenter/LevelReward.h"
#include "Velmora/Systems/RewardStore.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<JourneyMap, Engine::Component> registration;

Engine::SceneObject* ChildNamed(Engine::SceneObject& parent, const std::string& name) {
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        if (parent.Child(i)->Name() == name) return parent.Child(i);
    }
    return nullptr;
}
} // namespace

void JourneyMap::Describe(Engine::TypeBuilder<JourneyMap>& type) {
    type.Field("map", &JourneyMap::map)
        .Field("stops", &JourneyMap::stops)
        .Field("roundText", &JourneyMap::roundText)
        .Field("roomCard", &JourneyMap::roomCard)
        .Field("roomCardText", &JourneyMap::roomCardText)
        .Field("currentColor", &JourneyMap::currentColor)
        .Field("otherColor", &JourneyMap::otherColor);
}

int JourneyMap::RoundOf(int levelNumber, int rooms) {
    if (rooms <= 0) return 1;
    // Integer division on a zero-based level: with 6 rooms, level 6 gives 5 / 6 + 1 = 1 and level
    // 7 gives 6 / 6 + 1 = 2. Stored numbers below 1 count as level 1.
    return std::max(0, levelNumber - 1) / rooms + 1;
}

void JourneyMap::OnCreate() {
    // Read before the level marks its room as seen.
    Engine::Runtime* runtime = Engine::Runtime::Current();
    _room = runtime ? LevelReward::JourneyRoomOf(runtime->ActiveSceneName()) : -1;
    _firstVisit = _room >= 0 && !Systems::RewardStore::IsRoomSeen(_room);
}

void JourneyMap::Fill() {
    auto* asset = Model::ConfigDataSO<Model::RewardConfigData>::Instance();
    if (!asset) return;
    const auto& journey = asset->Data().journey;
    for (size_t i = 0; i < stops.size(); ++i) {
        Engine::SceneObject* stop = stops[i].Get();
        if (!stop) continue;
        // Stops are paired with rooms by index, so a stop past the end of the journey is hidden
        // and gets no texts.
        bool exists = i < journey.size();
        stop->SetActive(exists);
        if (!exists) continue;
        int room = static_cast<int>(i);
        if (Engine::SceneObject* dot = ChildNamed(*stop, "Dot")) {
            // With no known room _room is negative and equals no index, so every dot takes the
            // other colour.
            if (auto* image = dot->GetComponent<Engine::Image>()) image->color = room == _room ? currentColor : otherColor;
        }
        if (Engine::SceneObject* name = ChildNamed(*stop, "Name")) {
            if (auto* text = name->GetComponent<Engine::Text>()) text->text = journey[i].room;
        }
        Engine::SceneObject* dot = ChildNamed(*stop, "Dot");
        if (Engine::SceneObject* stars = dot ? ChildNamed(*dot, "Stars") : nullptr) {
            if (auto* text = stars->GetComponent<Engine::Text>())
                text->text = std::to_string(Systems::RewardStore::JourneyStars(room));
        }
    }
    int level = std::max(1, Engine::Settings::GetInt("NumLevel"));
    if (roundText)
        roundText->text = "Round " + std::to_string(RoundOf(level, static_cast<int>(journey.size()))) +
                          " of your journey";
    if (roomCardText && _room >= 0 && _room < static_cast<int>(journey.size()))
        roomCardText->text = "New room: " + journey[static_cast<size_t>(_room)].room + "!";
}

void JourneyMap::OnUpdate() {
    CanvasControl* canvas = CanvasControl::Instance.Get();
    bool menu = canvas && canvas->_panelMenu && canvas->_panelMenu->ActiveInHierarchy();
    // Latched for the life of the component: reopening the menu shows the texts of the first
    // filling.
    if (menu && !_filled) {
        Fill();
        _filled = true;
    }
    if (map && map->ActiveSelf() != menu) map->SetActive(menu);
    // _firstVisit stays as read at creation, so the card returns whenever the menu does.
    bool card = menu && _firstVisit;
    if (roomCard && roomCard->ActiveSelf() != card) roomCard->SetActive(card);
}

} // namespace Velmora::Presenter::GUI
