/*
 * Draws gauges from numbers handed in by the caller and stores no progress of its own. Gauges
 * given a total and a current value pass them through ShareOf, which ends the call before a widget
 * is touched when no finite share results. Required widgets are then looked up through Need, so a
 * missing one leaves the rest working. The simple and losing gauges hide the other radial regions
 * first. The losing gauge changes its face and colour at once, while the SetFill routine moves its
 * bar over later frames.
 */
#include "Template/InGameUI.h"

#include "engine/animation/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <cmath>

namespace {
Engine::TypeRegistration<InGameUI, Engine::Component> registration;

// Local x of the line knob for an empty and a full bar; at half it sits at 0.
constexpr float KnobLeft = -250.0f;
constexpr float KnobRight = 250.0f;
// Degrees about z, running down from 500 to 220, a sweep of 280. 500 is the same pose as 140, but
// 140 as the start would send the arrow 80 degrees the other way.
constexpr float ArrowEmpty = 500.0f;
constexpr float ArrowFull = 220.0f;
} // namespace

void InGameUI::Describe(Engine::TypeBuilder<InGameUI>& type) {
    type.Field("CoinCounter", &InGameUI::CoinCounter)
        .Field("NumLevel", &InGameUI::NumLevel)
        .Field("RegionLineBar", &InGameUI::RegionLineBar)
        .Field("Fill", &InGameUI::Fill)
        .Field("ImageLineKnob", &InGameUI::ImageLineKnob)
        .Field("RegionRadialBar", &InGameUI::RegionRadialBar)
        .Field("ImageRadialKnob", &InGameUI::ImageRadialKnob)
        .Field("_regionRadialBarArrow", &InGameUI::_regionRadialBarArrow)
        .Field("_regionStageBar", &InGameUI::_regionStageBar)
        .Field("_stageComplete1", &InGameUI::_stageComplete1)
        .Field("_stageComplete2", &InGameUI::_stageComplete2)
        .Field("_stageComplete3", &InGameUI::_stageComplete3)
        .Field("_regionRadialBarSimple", &InGameUI::_regionRadialBarSimple)
        .Field("_fillBarSimple", &InGameUI::_fillBarSimple)
        .Field("_smileySimple", &InGameUI::_smileySimple)
        .Field("_smileySimpleDefault", &InGameUI::_smileySimpleDefault)
        .Field("_smileySimpleHappy", &InGameUI::_smileySimpleHappy)
        .Field("_colorSimpleStart", &InGameUI::_colorSimpleStart)
        .Field("_colorSimpleDone", &InGameUI::_colorSimpleDone)
        .Field("_regionRadialBarLosing", &InGameUI::_regionRadialBarLosing)
        .Field("_fillBarLosing", &InGameUI::_fillBarLosing)
        .Field("_smileyLosing", &InGameUI::_smileyLosing)
        .Field("_smileyLosingLosing", &InGameUI::_smileyLosingLosing)
        .Field("_smileyLosingBead", &InGameUI::_smileyLosingBead)
        .Field("_smileyLosingStart", &InGameUI::_smileyLosingStart)
        .Field("_smileyLosingGood", &InGameUI::_smileyLosingGood)
        .Field("_smileyLosingHappy", &InGameUI::_smileyLosingHappy)
        .Field("_colorLosingLost", &InGameUI::_colorLosingLost)
        .Field("_colorLosingStart", &InGameUI::_colorLosingStart)
        .Field("_colorLosingDone", &InGameUI::_colorLosingDone)
        .Field("_particleGood", &InGameUI::_particleGood)
        .Field("_particleBead", &InGameUI::_particleBead)
        .Method("Set", &InGameUI::Set)
        .Method("SetRadialBarLosing", &InGameUI::SetRadialBarLosing)
        .Method("FalseRadialBars", &InGameUI::FalseRadialBars)
        .Method("SetFill", &InGameUI::SetFill);
}

// Logs on each failed lookup, so a missing widget warns again whenever its gauge is updated.
// Callers must test the result for null; optional widgets are tested directly instead and stay
// quiet.
template <class T>
T* InGameUI::Need(const Engine::Ref<T>& widget, const char* field) const {
    T* found = widget.Get();
    if (!found) {
        Engine::Log::Warning("InGameUI: " + std::string(field) + " is not assigned on '" + Name() +
                             "'; that widget is skipped.");
    }
    return found;
}

bool InGameUI::ShareOf(float all, float cur, const char* operation, float& share) const {
    // With all at 0 this gives infinity, or NaN when cur is 0 too, and isfinite rejects both. A
    // finite share is not clamped: 12 of 10 gives 1.2. Callers use share only when the result is
    // true.
    share = cur / all;
    if (std::isfinite(share)) return true;
    // A total of 0 has no share to show: better an unchanged gauge than one driven by infinity.
    Engine::Log::Error("InGameUI: " + std::string(operation) + "(all " + std::to_string(all) + ", cur " +
                       std::to_string(cur) + ") on '" + Name() +
                       "' needs a total other than 0; nothing is changed.");
    return false;
}

void InGameUI::Show(const Engine::Ref<Engine::SceneObject>& region, bool shown) {
    if (region) region->SetActive(shown);
}

void InGameUI::ShowRequired(const Engine::Ref<Engine::SceneObject>& region, const char* field) const {
    if (Engine::SceneObject* object = Need(region, field)) object->SetActive(true);
}

// The holder serves only as a source for the sprite. If either image is missing, the face keeps
// the picture it has.
void InGameUI::SetFace(const Engine::Ref<Engine::Image>& face, const char* faceField,
                       const Engine::Ref<Engine::Image>& holder, const char* holderField) const {
    Engine::Image* target = Need(face, faceField);
    Engine::Image* picture = Need(holder, holderField);
    if (target && picture) target->sprite = picture->sprite;
}

void InGameUI::SetColor(const Engine::Ref<Engine::Image>& image, const char* field,
                        const Engine::Color& color) const {
    if (Engine::Image* target = Need(image, field)) target->color = color;
}

void InGameUI::Set() {
    // Settings are read at the moment of the call, so a later change shows only when Set runs
    // again.
    if (CoinCounter) CoinCounter->text = std::to_string(Engine::Settings::GetInt("CoinCount"));
    if (NumLevel) NumLevel->text = std::to_string(Engine::Settings::GetInt("NumLevel"));
}

void InGameUI::SetLinePBar(float all, float cur) {
    float share = 0.0f;
    if (!ShareOf(all, cur, "SetLinePBar", share)) return;
    // The bar shows what is left, not what is done: 3 of 9 gives a share of 0.33, a fill of 0.67
    // and a knob at x of about 83.
    float remaining = 1.0f - share;
    ShowRequired(RegionLineBar, "RegionLineBar");
    if (Engine::Image* fill = Need(Fill, "Fill")) fill->SetFillAmount(remaining);
    if (Engine::RectTransform* knob = ImageLineKnob.Get()) {
        Engine::Vector3 position = knob->LocalPosition();
        position.x = Engine::Mathf::Lerp(KnobLeft, KnobRight, remaining);
        knob->SetLocalPosition(position);
        // The layout places the knob by its anchored position; keep both in step.
        knob->anchoredPosition.x = position.x;
    }
}

void InGameUI::SetStageBar(int stage, bool isDone) {
    ShowRequired(_regionStageBar, "_regionStageBar");
    // Clearing the three marks first makes the result depend on the arguments alone, so going back
    // to a lower stage also works. Earlier stages are marked complete and the current one only
    // with isDone: (2, false) shows mark 1, (2, true) marks 1 and 2. A stage outside 1 to 3 shows
    // no mark.
    Show(_stageComplete1, false);
    Show(_stageComplete2, false);
    Show(_stageComplete3, false);
    switch (stage) {
    case 1:
        if (isDone) ShowRequired(_stageComplete1, "_stageComplete1");
        break;
    case 2:
        ShowRequired(_stageComplete1, "_stageComplete1");
        if (isDone) ShowRequired(_stageComplete2, "_stageComplete2");
        break;
    case 3:
        ShowRequired(_stageComplete1, "_stageComplete1");
        ShowRequired(_stageComplete2, "_stageComplete2");
        if (isDone) ShowRequired(_stageComplete3, "_stageComplete3");
        break;
    default:
        break;
    }
}

// Unlike the other two radial gauges, this one hides nothing, so a caller switching to it hides
// the others first.
void InGameUI::SetRadialBarArrow(float all, float cur) {
    float share = 0.0f;
    if (!ShareOf(all, cur, "SetRadialBarArrow", share)) return;
    ShowRequired(RegionRadialBar, "RegionRadialBar");
    if (Engine::RectTransform* arrow = Need(ImageRadialKnob, "ImageRadialKnob")) {
        Engine::Vector3 angles = arrow->LocalEulerAngles();
        // Only z is replaced, so a tilt about x or y survives. A share of 0.5 gives 360, the same
        // pose as 0.
        angles.z = Engine::Mathf::Lerp(ArrowEmpty, ArrowFull, share);
        arrow->SetLocalEulerAngles(angles);
    }
}

void InGameUI::SetRadialBarSimple(float all, float cur) {
    float share = 0.0f;
    if (!ShareOf(all, cur, "SetRadialBarSimple", share)) return;
    // Comes after the share check, so a bad total leaves the gauge on screen as it was.
    FalseRadialBars("simple");
    // The starting look is restored on each call and overridden at the end when the gauge is full,
    // so a gauge that drops back from full loses the happy face.
    SetColor(_fillBarSimple, "_fillBarSimple", _colorSimpleStart);
    SetFace(_smileySimple, "_smileySimple", _smileySimpleDefault, "_smileySimpleDefault");
    if (Engine::SceneObject* region = Need(_regionRadialBarSimple, "_regionRadialBarSimple")) {
        if (!region->ActiveInHierarchy()) region->SetActive(true);
        if (auto* animator = region->GetComponent<Engine::Animator>()) {
            // Set on each call, not just when the region first appears.
            animator->SetTrigger("anim");
        } else {
            Engine::Log::Warning("InGameUI: There is no Animator on '" + region->Name() +
                                 "' (_regionRadialBarSimple).");
        }
    }
    if (Engine::Image* fill = Need(_fillBarSimple, "_fillBarSimple")) fill->SetFillAmount(share);
    // The margin lets a share just short of 1 count as full: 2.98 of 3 is about 0.993 and gets the
    // done look.
    if (share > 0.99f) {
        SetFace(_smileySimple, "_smileySimple", _smileySimpleHappy, "_smileySimpleHappy");
        SetColor(_fillBarSimple, "_fillBarSimple", _colorSimpleDone);
    }
}

void InGameUI::SetRadialBarLosing(float fill) {
    FalseRadialBars("losing");
    if (Engine::SceneObject* region = Need(_regionRadialBarLosing, "_regionRadialBarLosing")) {
        if (!region->ActiveInHierarchy()) region->SetActive(true);
    }
    // Started by the name registered in Describe, so the two strings must stay equal. The bar
    // moves later, while the face and colour below change within this call.
    StartRoutine("SetFill", fill);

    // Each band that applies overrides the one below it. The bounds are floats, as the caller's fill.
    const Engine::Ref<Engine::Image>* face = &_smileyLosingLosing;
    // Follows face through the bands, so that a warning names the field actually chosen.
    const char* faceField = "_smileyLosingLosing";
    const Engine::Color* color = &_colorLosingLost;
    // The tests must run from low to high, since the last match wins. A fill of 0.1 changes the
    // face but keeps the lost colour; 0.5 ends with the start face and colour; 1.0 takes the happy
    // face and keeps the done colour of the band above 0.8. At 0 or below, the initial choice
    // stands.
    if (fill > 0.0f) {
        face = &_smileyLosingBead;
        faceField = "_smileyLosingBead";
    }
    if (fill > 0.2f) {
        face = &_smileyLosingStart;
        faceField = "_smileyLosingStart";
        color = &_colorLosingStart;
    }
    if (fill > 0.8f) {
        face = &_smileyLosingGood;
        faceField = "_smileyLosingGood";
        color = &_colorLosingDone;
    }
    if (fill >= 1.0f) {
        face = &_smileyLosingHappy;
        faceField = "_smileyLosingHappy";
    }
    SetFace(_smileyLosing, "_smileyLosing", *face, faceField);
    SetColor(_fillBarLosing, "_fillBarLosing", *color);
}

// The type names the gauge that is kept, except "all", which keeps none. The kept region is not
// switched on here, and an unknown type hides nothing.
void InGameUI::FalseRadialBars(std::string type) {
    // Hiding a region that is not assigned has nothing to do, so it is skipped quietly.
    if (type == "simple") {
        Show(_regionRadialBarArrow, false);
        Show(_regionRadialBarLosing, false);
    } else if (type == "losing") {
        Show(_regionRadialBarArrow, false);
        Show(_regionRadialBarSimple, false);
    } else if (type == "all") {
        Show(_regionRadialBarArrow, false);
        Show(_regionRadialBarSimple, false);
        Show(_regionRadialBarLosing, false);
    }
}

Engine::Routine InGameUI::SetFill(float fill) {
    // The starting fill is read after this wait, so a change made to the bar in the meantime is
    // taken into account.
    co_await Engine::NextFrame();
    Engine::Image* bar = Need(_fillBarLosing, "_fillBarLosing");
    if (!bar) co_return;
    // Kept for the whole run: the loop overwrites the bar's amount, and interpolating from that
    // moving value would bend the even steps.
    const float lastFill = bar->FillAmount();
    // The direction of the change picks the effect: 0.5 to 0.75 plays _particleGood, 0.75 to 0.5
    // plays _particleBead, and equal values play neither.
    if (lastFill < fill) {
        if (Engine::ParticleSystem* particle = Need(_particleGood, "_particleGood")) particle->Play();
    } else if (lastFill > fill) {
        if (Engine::ParticleSystem* particle = Need(_particleBead, "_particleBead")) particle->Play();
    }
    // Eleven writes, the first repeating the old value and the last reaching the target: from 1.0
    // to 0.5 the bar shows 1.0, 0.95, 0.9 and so on down to 0.5.
    for (int i = 0; i <= 10; ++i) {
        // Looked up again each frame: the bar may be destroyed while the routine runs.
        if (Engine::Image* current = _fillBarLosing.Get()) {
            current->SetFillAmount(Engine::Mathf::Lerp(lastFill, fill, 0.1f * static_cast<float>(i)));
        }
        // This wait is far shorter than a usual frame, so the frame rate sets the pace of the
        // animation rather than this number.
        co_await Engine::Seconds(0.001);
    }
}
