#pragma once
// The painting screen: colour swatches, the progress bar of the current pass, a next-part button
// shown once enough of the pass is painted, and a next-stage button that ends the painting. It
// knows neither the chair nor the spray can; it only raises events.
#include "Velmora/Presenter/GUI/AGUIPresenter.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Velmora::Presenter::GUI {

class PaintingPercentageBar;

class PaintingGUIPresenter : public AGUIPresenter {
public:
    /// Every child carries a SprayListItem.
    Engine::Ref<Engine::RectTransform> sprayListContent;
    Engine::Ref<Engine::Button> nextPartButton;
    Engine::Ref<Engine::Button> nextStageButton;

    Engine::Event<> NextPartButtonPressed;
    Engine::Event<Engine::Color> SprayColorSelected;
    Engine::Event<> NextStage;

    static void Describe(Engine::TypeBuilder<PaintingGUIPresenter>& type);

    /// The last bar among the screen's direct children; null when there is none.
    PaintingPercentageBar* PaintingBar() const;

    /// Shows the next-part button (it may already be shown).
    void ShowNextDetailButton();
    /// Asks for the next pass, empties the bar and hides the next-part button.
    void OnNextPartButtonPressed();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnSprayColorClicked(Engine::Color color);
    void RaiseNextStage();

    Engine::Ref<PaintingPercentageBar> _paintingBar;
    Engine::Subscription _nextPartListener;
    Engine::Subscription _nextStageListener;
};

} // namespace Velmora::Presenter::GUI
