#pragma once
// What makes the shop readable, around the shop's own steps: the goal and a checklist of the
// groups with a tick for each one bought; three looks for the tabs (open, selected with a marker
// under the label, bought with a tick and a dimmed label); a budget label that counts down to the
// new balance after a purchase; and the out-of-money banner when a purchase leaves too little
// for anything still open. It also arranges the shop's first picture: the screen is shown during
// a tap and its start-up tab click only runs before its first frame, so the frame of the tap would
// show every list at once; the lists the click will hide are hidden when the screen is shown.
//
// A tab's extra looks are children of the tab found by name: "Marker" and "Tick"; its label is
// the text on its first child.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Text.h"

namespace Velmora::Presenter::GUI {

class CustomizationGUIPresenter;
class DetailsGroupItem;

class ShopGuide : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<ShopGuide>& type);

    Engine::Ref<CustomizationGUIPresenter> shop;
    Engine::Ref<Engine::Text> goalText;
    Engine::Ref<Engine::Text> checklistText;
    /// Shown when a purchase leaves the balance below every open group; outside the shop screen,
    /// which hides as the painting starts.
    Engine::Ref<Engine::SceneObject> outOfMoneyBanner;
    Engine::Color openLabelColor{0.15f, 0.15f, 0.2f, 1.0f};
    Engine::Color boughtLabelColor{0.2f, 0.45f, 0.25f, 0.75f};
    /// How long the budget label takes to count to a new balance.
    float countSeconds = 0.4f;

    /// The checklist's text: "✓ Backrest   ○ Seat ..." in tab order, three a line.
    std::string Checklist() const;
    /// The balance the label shows now (while counting, on its way).
    int ShownBalance() const { return _shown; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void OnBalanceUpdated(int balance);
    void ArrangeFirstPicture();
    void Refresh();
    void ShowBalance(int balance);

    Engine::Subscription _balanceSubscription;
    int _shown = 0;
    int _countFrom = 0;
    int _countTo = 0;
    float _countElapsed = 0.0f;
    bool _counting = false;
};

} // namespace Velmora::Presenter::GUI
