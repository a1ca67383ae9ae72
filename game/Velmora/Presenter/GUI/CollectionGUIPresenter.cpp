/*
 * Builds one card per priced colour on start and from then on only repaints those cards. A card
 * remembers its colour's index in the configuration, and that index is the key for its name,
 * price, purchase and unlocked state. RewardStore holds the money and the unlocked colours;
 * Refresh copies both onto the cards on opening, after a purchase, and from OnUpdate when the
 * balance moves while the panel is open. OnUpdate also ties the open button and the panel to the
 * menu.
 */
#include "Velmora/Presenter/GUI/CollectionGUIPresenter.h"

#include "Template/CanvasControl.h"
#include "Velmora/Model/RewardConfigDataSO.h"
#include "Velmora/Systems/RewardSounds.h"
#include "Velmora/Systems/RewardStore.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Instantiate.h"
#include "engine/services/GameReport.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<CollectionGUIPresenter, Engine::Component> registration;

constexpr int Columns = 2;
constexpr float ColumnStep = 500.0f;
constexpr float RowStep = 250.0f;

// Looks at direct children only and returns the first match, so a nested object has to be searched
// for from its own parent, as Refresh does for the label inside the buy button.
Engine::SceneObject* ChildNamed(Engine::SceneObject& parent, const std::string& name) {
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        if (parent.Child(i)->Name() == name) return parent.Child(i);
    }
    return nullptr;
}

const Model::RewardConfigData* Config() {
    auto* asset = Model::ConfigDataSO<Model::RewardConfigData>::Instance();
    return asset ? &asset->Data() : nullptr;
}
} // namespace

void CollectionGUIPresenter::Describe(Engine::TypeBuilder<CollectionGUIPresenter>& type) {
    type.Field("panel", &CollectionGUIPresenter::panel)
        .Field("openButton", &CollectionGUIPresenter::openButton)
        .Field("closeButton", &CollectionGUIPresenter::closeButton)
        .Field("cardSample", &CollectionGUIPresenter::cardSample)
        .Field("cardParent", &CollectionGUIPresenter::cardParent)
        .Method("Open", &CollectionGUIPresenter::Open)
        .Method("Close", &CollectionGUIPresenter::Close);
}

void CollectionGUIPresenter::OnStart() {
    if (panel) panel->SetActive(false);
    if (cardSample) cardSample->SetActive(false);
    if (openButton) openButton->onClick.AddListener([this] { Open(); }, this);
    if (closeButton) closeButton->onClick.AddListener([this] { Close(); }, this);
    const Model::RewardConfigData* config = Config();
    if (!config || !cardSample || !cardParent) return;
    int shown = 0;
    for (size_t i = 0; i < config->colours.size(); ++i) {
        const Model::PaintColour& colour = config->colours[i];
        // Colours without a price get no card. Skipping before shown is advanced keeps the grid
        // free of holes, since places follow the number of cards made and not the colour index.
        if (colour.cost <= 0) continue;
        Engine::SceneObject* card = Engine::Instantiate(*cardSample, cardParent.Get());
        if (!card) continue;
        card->SetName("Card" + std::to_string(i));
        if (auto* rect = card->GetComponent<Engine::RectTransform>()) {
            const Engine::Vector2 first = rect->anchoredPosition;
            // Each copy starts from the sample's own position, so offsets do not add up from card
            // to card. The fourth card has shown 3: column 3 % 2 = 1 and row 3 / 2 = 1, so it sits
            // 500 to the right of the first and 250 below it.
            rect->anchoredPosition = first + Engine::Vector2((shown % Columns) * ColumnStep, -(shown / Columns) * RowStep);
        }
        if (Engine::SceneObject* swatch = ChildNamed(*card, "Swatch")) {
            if (auto* image = swatch->GetComponent<Engine::Image>()) image->color = colour.color;
        }
        if (Engine::SceneObject* name = ChildNamed(*card, "Name")) {
            if (auto* text = name->GetComponent<Engine::Text>()) text->text = colour.name;
        }
        if (Engine::SceneObject* buy = ChildNamed(*card, "Buy")) {
            if (auto* button = buy->GetComponent<Engine::Button>()) {
                int index = static_cast<int>(i);
                button->onClick.AddListener([this, index] { Buy(index); }, this);
            }
        }
        card->SetActive(true);
        _cards.push_back({static_cast<int>(i), card});
        ++shown;
    }
    Refresh();
}

Engine::SceneObject* CollectionGUIPresenter::CardOf(int colour) const {
    for (const Card& card : _cards) {
        if (card.colour == colour) return card.object.Get();
    }
    return nullptr;
}

void CollectionGUIPresenter::Open() {
    // OnUpdate does not watch the money while the panel is closed, so the cards are brought up to
    // date before they are seen.
    Refresh();
    if (panel) panel->SetActive(true);
}

void CollectionGUIPresenter::Close() {
    if (panel) panel->SetActive(false);
}

bool CollectionGUIPresenter::Buy(int colour) {
    const Model::RewardConfigData* config = Config();
    if (!config || colour < 0 || colour >= static_cast<int>(config->colours.size())) return false;
    const Model::PaintColour& paint = config->colours[static_cast<size_t>(colour)];
    // Checked here as well as through the disabled button, since Buy is public. The exact price is
    // enough: at a cost of 100, a balance of 100 buys and 99 is refused. Nothing has been changed
    // yet when false is returned.
    if (paint.cost <= 0 || Systems::RewardStore::IsColourUnlocked(colour) ||
        Systems::RewardStore::Money() < paint.cost)
        return false;
    Systems::RewardStore::AddMoney(-paint.cost);
    Systems::RewardStore::UnlockColour(colour);
    Engine::Audio::Play(Systems::RewardSounds::Unlock);
    // The balance is read after the payment, so the report carries what is left: 250 coins and a
    // cost of 100 give 150.
    Engine::GameReport::Write("unlock",
                              {{"colour", paint.name}, {"cost", paint.cost}, {"money", Systems::RewardStore::Money()}});
    Refresh();
    return true;
}

void CollectionGUIPresenter::Refresh() {
    const Model::RewardConfigData* config = Config();
    if (!config) return;
    int money = Systems::RewardStore::Money();
    // Remembers the balance the cards are drawn for; OnUpdate compares against it and so does not
    // redraw again after a purchase made here.
    _shownMoney = money;
    for (const Card& card : _cards) {
        Engine::SceneObject* object = card.object.Get();
        Engine::SceneObject* buy = object ? ChildNamed(*object, "Buy") : nullptr;
        if (!buy) continue;
        const Model::PaintColour& colour = config->colours[static_cast<size_t>(card.colour)];
        bool owned = Systems::RewardStore::IsColourUnlocked(card.colour);
        bool affordable = money >= colour.cost;
        // Owned outranks affordable: an unlocked colour cannot be pressed however much money there
        // is.
        if (auto* button = buy->GetComponent<Engine::Button>()) button->interactable = !owned && affordable;
        if (auto* image = buy->GetComponent<Engine::Image>())
            image->color = owned ? Engine::Color{0.3f, 0.3f, 0.35f, 1.0f}
                           : affordable ? Engine::Color{0.2f, 0.6f, 0.3f, 1.0f}
                                        : Engine::Color{0.45f, 0.35f, 0.2f, 1.0f};
        if (Engine::SceneObject* label = ChildNamed(*buy, "Label")) {
            if (auto* text = label->GetComponent<Engine::Text>())
                text->text = owned ? "Owned" : std::to_string(colour.cost) + " coins";
        }
    }
}

void CollectionGUIPresenter::OnUpdate() {
    CanvasControl* canvas = CanvasControl::Instance.Get();
    // A missing canvas or menu panel counts as a closed menu, which hides the open button and
    // closes the collection.
    bool menu = canvas && canvas->_panelMenu && canvas->_panelMenu->ActiveInHierarchy();
    if (openButton) {
        Engine::SceneObject& object = openButton->GetSceneObject();
        if (object.ActiveSelf() != menu) object.SetActive(menu);
    }
    if (!menu && panel && panel->ActiveSelf()) Close();
    if (panel && panel->ActiveSelf() && Systems::RewardStore::Money() != _shownMoney) Refresh();
}

} // namespace Velmora::Presenter::GUI
