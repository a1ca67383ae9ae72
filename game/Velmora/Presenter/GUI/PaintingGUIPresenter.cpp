/*
 * Passes the player's actions on the painting screen outward as events: a swatch click becomes
 * SprayColorSelected, and the two buttons become NextPartButtonPressed and NextStage. Listeners
 * are attached while the screen is enabled and taken off when it is disabled. The progress bar is
 * looked up once on creation, and the part button is shown from outside and hidden again by its
 * own click.
 */
#include "Velmora/Presenter/GUI/PaintingGUIPresenter.h"

#include "Velmora/Presenter/GUI/PaintingPercentageBar.h"
#include "Velmora/Presenter/GUI/SprayListItem.h"
#include "Velmora/Systems/GameSounds.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<PaintingGUIPresenter, AGUIPresenter> registration;

// Visits the direct children in order and skips those without a SprayListItem; an unset container
// visits nothing. A swatch has to be in the container when the screen is enabled to be subscribed.
template <class F>
void ForEachSwatch(const Engine::Ref<Engine::RectTransform>& content, F&& visit) {
    if (!content) return;
    Engine::SceneObject& parent = content->GetSceneObject();
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        if (auto* swatch = parent.Child(i)->GetComponent<SprayListItem>()) visit(*swatch);
    }
}
} // namespace

void PaintingGUIPresenter::Describe(Engine::TypeBuilder<PaintingGUIPresenter>& type) {
    type.Field("sprayListContent", &PaintingGUIPresenter::sprayListContent)
        .Field("nextPartButton", &PaintingGUIPresenter::nextPartButton)
        .Field("nextStageButton", &PaintingGUIPresenter::nextStageButton)
        .Method("OnNextPartButtonPressed", &PaintingGUIPresenter::OnNextPartButtonPressed)
        .Method("ShowNextDetailButton", &PaintingGUIPresenter::ShowNextDetailButton);
}

PaintingPercentageBar* PaintingGUIPresenter::PaintingBar() const {
    return _paintingBar.Get();
}

void PaintingGUIPresenter::OnCreate() {
    SetGUI(RootGUI::GUI::Painting);
    Engine::SceneObject& self = GetSceneObject();
    for (size_t i = 0; i < self.ChildCount(); ++i) {
        if (auto* bar = self.Child(i)->GetComponent<PaintingPercentageBar>()) _paintingBar = bar;
    }
    // A missing bar is reported but does not stop the screen: PaintingBar then returns null, and
    // the next-part handler skips the fill.
    if (!_paintingBar) Engine::Log::Warning(TypeName() + ": There is no PaintingPercentageBar component.");
}

void PaintingGUIPresenter::OnEnable() {
    SprayListItem* first = nullptr;
    bool anyPicked = false;
    ForEachSwatch(sprayListContent, [&](SprayListItem& swatch) {
        // Subscribing comes before the Pick below, so a click event raised by that Pick would
        // already be heard here.
        swatch.Clicked.Subscribe(this, &PaintingGUIPresenter::OnSprayColorClicked);
        if (!first) first = &swatch;
        // Remembers a swatch that is already picked, so showing the screen again keeps the
        // player's choice instead of going back to the first swatch.
        anyPicked = anyPicked || swatch.IsPicked();
    });
    // The can starts in the first swatch's colour (authored so): show that swatch as the picked one.
    if (first && !anyPicked) first->Pick();
    // Listeners authored on the buttons stay; only run-time ones are replaced.
    if (nextPartButton) {
        nextPartButton->onClick.RemoveAllListeners();
        // The returned subscription is kept because OnDisable needs it to remove exactly this
        // listener.
        _nextPartListener = nextPartButton->onClick.AddListener([this] { OnNextPartButtonPressed(); }, this);
    }
    if (nextStageButton) {
        nextStageButton->onClick.RemoveAllListeners();
        _nextStageListener = nextStageButton->onClick.AddListener([this] { RaiseNextStage(); }, this);
    }
}

void PaintingGUIPresenter::OnDisable() {
    // Undoes the subscriptions of OnEnable over the same container; a listener added there needs
    // its removal here.
    ForEachSwatch(sprayListContent, [this](SprayListItem& swatch) {
        swatch.Clicked.Unsubscribe(this, &PaintingGUIPresenter::OnSprayColorClicked);
    });
    if (nextPartButton) nextPartButton->onClick.RemoveListener(_nextPartListener);
    if (nextStageButton) nextStageButton->onClick.RemoveListener(_nextStageListener);
}

void PaintingGUIPresenter::OnSprayColorClicked(Engine::Color color) {
    SprayColorSelected.Raise(color);
}

void PaintingGUIPresenter::RaiseNextStage() {
    NextStage.Raise();
}

void PaintingGUIPresenter::OnNextPartButtonPressed() {
    // The event goes out before the bar is emptied, so a fill set by a listener during the event
    // still ends at 0.
    NextPartButtonPressed.Raise();
    Engine::Audio::Play(Systems::GameSounds::Chime);
    if (PaintingPercentageBar* bar = _paintingBar.Get()) bar->Fill(0.0f);
    // Stays hidden until ShowNextDetailButton is called for the new pass.
    if (nextPartButton) nextPartButton->GetSceneObject().SetActive(false);
}

void PaintingGUIPresenter::ShowNextDetailButton() {
    if (nextPartButton) nextPartButton->GetSceneObject().SetActive(true);
}

} // namespace Velmora::Presenter::GUI
