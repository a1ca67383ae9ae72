#pragma once
// The in-game heads-up display: coin and level counters, a horizontal bar with a sliding knob, a
// three-step stage bar and three circular gauges (an arrow gauge, a simple gauge whose face turns
// happy when full, and a gauge that can go down, with five faces, colours and particle bursts).
// Every operation is an entry point for level scripts; the widgets are authored references.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/time/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

class InGameUI : public Engine::Component {
public:
    // Counters; either may be left empty.
    Engine::Ref<Engine::Text> CoinCounter;
    Engine::Ref<Engine::Text> NumLevel;

    // Horizontal bar; the knob may be left empty.
    Engine::Ref<Engine::SceneObject> RegionLineBar;
    Engine::Ref<Engine::Image> Fill;
    Engine::Ref<Engine::RectTransform> ImageLineKnob;

    // Arrow gauge.
    Engine::Ref<Engine::SceneObject> RegionRadialBar;
    Engine::Ref<Engine::RectTransform> ImageRadialKnob;
    Engine::Ref<Engine::SceneObject> _regionRadialBarArrow;

    // Stage bar.
    Engine::Ref<Engine::SceneObject> _regionStageBar;
    Engine::Ref<Engine::SceneObject> _stageComplete1;
    Engine::Ref<Engine::SceneObject> _stageComplete2;
    Engine::Ref<Engine::SceneObject> _stageComplete3;

    // Simple gauge; its region carries the animator with the "anim" trigger.
    Engine::Ref<Engine::SceneObject> _regionRadialBarSimple;
    Engine::Ref<Engine::Image> _fillBarSimple;
    Engine::Ref<Engine::Image> _smileySimple;
    Engine::Ref<Engine::Image> _smileySimpleDefault;
    Engine::Ref<Engine::Image> _smileySimpleHappy;
    Engine::Color _colorSimpleStart = Engine::Color::White();
    Engine::Color _colorSimpleDone = Engine::Color::White();

    // The gauge that can go down; its faces in the order of increasing fill.
    Engine::Ref<Engine::SceneObject> _regionRadialBarLosing;
    Engine::Ref<Engine::Image> _fillBarLosing;
    Engine::Ref<Engine::Image> _smileyLosing;
    Engine::Ref<Engine::Image> _smileyLosingLosing;
    Engine::Ref<Engine::Image> _smileyLosingBead;
    Engine::Ref<Engine::Image> _smileyLosingStart;
    Engine::Ref<Engine::Image> _smileyLosingGood;
    Engine::Ref<Engine::Image> _smileyLosingHappy;
    Engine::Color _colorLosingLost = Engine::Color::White();
    Engine::Color _colorLosingStart = Engine::Color::White();
    Engine::Color _colorLosingDone = Engine::Color::White();
    Engine::Ref<Engine::ParticleSystem> _particleGood;
    Engine::Ref<Engine::ParticleSystem> _particleBead;

    static void Describe(Engine::TypeBuilder<InGameUI>& type);

    /// Shows the stored "CoinCount" and "NumLevel".
    void Set();
    /// The bar at the remaining share 1 - cur/all, the knob from x = 250 (nothing used) to -250.
    void SetLinePBar(float all, float cur);
    /// Stage 1 to 3; the marks of the stages passed, and this one's too when isDone.
    void SetStageBar(int stage, bool isDone);
    /// The arrow from 500 degrees about z (cur = 0) to 220 (cur = all).
    void SetRadialBarArrow(float all, float cur);
    void SetRadialBarSimple(float all, float cur);
    /// Animates the gauge to fill over eleven frames ("SetFill") and sets its face and colour at once.
    void SetRadialBarLosing(float fill);
    /// Hides the gauges other than "simple" or "losing", or all of them for "all" (exact texts).
    void FalseRadialBars(std::string type);
    /// Frame-stepped: waits a frame, then steps the losing gauge from its fill to fill in 0.1 steps.
    Engine::Routine SetFill(float fill);

private:
    /// The widget, or null after a warning naming the unassigned field.
    template <class T>
    T* Need(const Engine::Ref<T>& widget, const char* field) const;
    bool ShareOf(float all, float cur, const char* operation, float& share) const;
    static void Show(const Engine::Ref<Engine::SceneObject>& region, bool shown);
    void ShowRequired(const Engine::Ref<Engine::SceneObject>& region, const char* field) const;
    void SetFace(const Engine::Ref<Engine::Image>& face, const char* faceField,
                 const Engine::Ref<Engine::Image>& holder, const char* holderField) const;
    void SetColor(const Engine::Ref<Engine::Image>& image, const char* field,
                  const Engine::Color& color) const;
};
