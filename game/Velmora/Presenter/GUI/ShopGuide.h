#pragma once
// What makes the shop readable, around the shop's own steps: the goal and a checklist of the
// groups with a tick for each one bought; three looks for the tabs (open, selected with a marker
// under the label, bought with a tick and a dimmed label); the change of a purchase ("-45$")
// floating up and fading over the budget label, which itself shows the new balance at once (the
// shop writes it); a line naming the cheapest detail still affordable while the goal is not met;
// and the out-of-money banner when a purchase leaves too little for anything still open. It also arranges the
// shop's first picture: the screen is shown during a tap and its start-up tab click only runs before its
// first frame, so the frame of the tap would show every list at once; the lists the click will hide are
// hidden when the screen is shown.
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
    /// Floats up from its authored place and fades out after each change of the balance.
    Engine::Ref<Engine::Text> balanceChange;
    float changeSeconds = 0.8f;
    /// How far the change floats up, in reference pixels.
    float changeRise = 70.0f;
    /// "You can still buy: Round seat 30$" while the goal is not met and a detail is affordable.
    Engine::Ref<Engine::Text> stillAffordableText;

    /// The checklist's text: "✓ Backrest   ○ Seat ..." in tab order, three a line.
    std::string Checklist() const;
    /// The line of stillAffordableText; empty when the goal is met or nothing is affordable.
    std::string StillAffordable() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void OnBalanceUpdated(int balance);
    void ArrangeFirstPicture();
    void Refresh();
    void FloatChange(float t);

    Engine::Subscription _balanceSubscription;
    int _balance = 0;
    Engine::Vector2 _changeRest{0.0f};
    float _changeElapsed = 0.0f;
    bool _changeRestKnown = false;
    bool _floating = false;
};

} // namespace Velmora::Presenter::GUI
