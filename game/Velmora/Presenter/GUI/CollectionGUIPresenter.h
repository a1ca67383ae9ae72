#pragma once
// The colour collection, opened from the menu: a card per colour of the reward configuration that
// coins unlock, with its price or "Owned". Buying takes the price from Economics, stores the
// colour's bit in "ColoursUnlocked", writes the "unlock" report, and the colour joins the painting
// swatches of the levels after this one.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

#include <vector>

namespace Velmora::Presenter::GUI {

class CollectionGUIPresenter : public Engine::Component {
public:
    /// The screen itself, hidden until the open button is pressed.
    Engine::Ref<Engine::SceneObject> panel;
    /// Shown with the menu panel.
    Engine::Ref<Engine::Button> openButton;
    Engine::Ref<Engine::Button> closeButton;
    /// Copied per colour into cardParent: children "Swatch" (image), "Name" (text), "Buy" (button
    /// with a "Label" text).
    Engine::Ref<Engine::SceneObject> cardSample;
    Engine::Ref<Engine::SceneObject> cardParent;

    static void Describe(Engine::TypeBuilder<CollectionGUIPresenter>& type);

    void Open();
    void Close();
    /// Buys colour index of the configuration; false when it is owned, free or too dear.
    bool Buy(int colour);
    /// The card of colour index, or null.
    Engine::SceneObject* CardOf(int colour) const;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Refresh();
    struct Card {
        int colour = 0;
        Engine::Ref<Engine::SceneObject> object;
    };
    std::vector<Card> _cards;
    int _shownMoney = -1;
};

} // namespace Velmora::Presenter::GUI
