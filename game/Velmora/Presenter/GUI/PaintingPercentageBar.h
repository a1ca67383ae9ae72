#pragma once
// The progress bar of the current painting pass: its first child is the fill, whose horizontal
// scale follows a value from 0 to 1 about the fill's authored pivot.
#include "Velmora/Presenter/GUI/AGUIPresenter.h"

#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Velmora::Presenter::GUI {

class PaintingPercentageBar : public AGUIPresenter {
public:
    /// Authored, optional: shows the fill as a whole percentage ("37%").
    Engine::Ref<Engine::Text> percentageText;

    static void Describe(Engine::TypeBuilder<PaintingPercentageBar>& type);

    /// Clamped to [0, 1]; a value that is not a number is refused with a warning.
    void Fill(float percentage);

protected:
    void OnCreate() override;

private:
    Engine::Ref<Engine::RectTransform> _fill;
};

} // namespace Velmora::Presenter::GUI
