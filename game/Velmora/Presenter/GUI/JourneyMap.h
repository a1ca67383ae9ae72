#pragma once
// The journey on the menu: the rooms of the reward configuration's journey in the order the levels
// visit them, each with the stars earned there, the current one marked, and the round (a round
// is one visit of every room); and, the first time a level opens in a room, a short card naming it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Velmora::Presenter::GUI {

class JourneyMap : public Engine::Component {
public:
    /// Shown with the menu panel.
    Engine::Ref<Engine::SceneObject> map;
    /// One per room, in journey order: children "Dot" (image, with a "Stars" text) and "Name" (text).
    std::vector<Engine::Ref<Engine::SceneObject>> stops;
    Engine::Ref<Engine::Text> roundText;
    Engine::Ref<Engine::SceneObject> roomCard;
    Engine::Ref<Engine::Text> roomCardText;
    Engine::Color currentColor{1.0f, 0.8f, 0.15f, 1.0f};
    Engine::Color otherColor{0.45f, 0.5f, 0.6f, 1.0f};

    static void Describe(Engine::TypeBuilder<JourneyMap>& type);

    /// The round of a stored level number (1 for levels 1 to rooms, and so on).
    static int RoundOf(int levelNumber, int rooms);
    bool IsFirstVisit() const { return _firstVisit; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Fill();
    int _room = -1;
    bool _firstVisit = false;
    bool _filled = false;
};

} // namespace Velmora::Presenter::GUI
