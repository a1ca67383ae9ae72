/*
 * Shows painting progress as a stretched fill and an optional percentage label. OnCreate finds the
 * fill, and Fill then drives both from one clamped value, so the two agree. The label is updated
 * even when no fill was found.
 */
#include "Velmora/Presenter/GUI/PaintingPercentageBar.h"

#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/services/Log.h"

#include <cmath>

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<PaintingPercentageBar, AGUIPresenter> registration;
}

void PaintingPercentageBar::Describe(Engine::TypeBuilder<PaintingPercentageBar>& type) {
    type.Field("percentageText", &PaintingPercentageBar::percentageText);
}

void PaintingPercentageBar::OnCreate() {
    Engine::SceneObject* child = GetSceneObject().Child(0);
    // Null both when there is no child and when the child's transform is not a RectTransform.
    _fill = child ? dynamic_cast<Engine::RectTransform*>(&child->GetTransform()) : nullptr;
    if (!_fill) Engine::Log::Warning(TypeName() + ": There is no RectTransform child.");
}

void PaintingPercentageBar::Fill(float percentage) {
    // Checked before clamping because comparisons with NaN are false, so a clamp may let it
    // through, and converting it to int is undefined.
    if (std::isnan(percentage)) {
        Engine::Log::Warning(TypeName() + ": Fill was given a value that is not a number on '" + Name() +
                             "'; the bar keeps its fill.");
        return;
    }
    const float value = Engine::Mathf::Clamp01(percentage);
    // Rounds to the nearest whole percent: 0.374 gives 37.9 before the floor and shows 37%, while
    // 0.375 gives 38 and shows 38%.
    if (Engine::Text* label = percentageText.Get())
        label->text = std::to_string(static_cast<int>(std::floor(value * 100.0f + 0.5f))) + "%";
    Engine::RectTransform* fill = _fill.Get();
    if (!fill) return;
    // Replaces x alone, so the fill keeps its authored height and depth scale.
    Engine::Vector3 scale = fill->LocalScale();
    scale.x = value;
    fill->SetLocalScale(scale);
}

} // namespace Velmora::Presenter::GUI
