#pragma once
// Brings a screen in whenever its object is shown: it fades from transparent and slides from
// offset to its place over duration seconds of real time (result panels open while game time
// stands still), eased out. It works through a CanvasGroup on the same object (added when there
// is none) and the object's anchored position, which it puts back when done or hidden. While it
// runs the screen takes no pointer input (the group's takesInput), so a quick second tap meant
// for the screen before lands on nothing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

namespace Engine {

template <class T>
class TypeBuilder;
class CanvasGroup;
class RectTransform;

class ScreenTransition : public Component {
public:
    /// Authored: "duration", "offset".
    static void Describe(TypeBuilder<ScreenTransition>& type);

    float duration = 0.25f;
    /// Where the screen starts from, in reference pixels from its place.
    Vector2 offset{0.0f, -60.0f};

    bool IsRunning() const { return _running; }
    /// Jumps to the end.
    void Finish();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void Apply(float t);

    Ref<CanvasGroup> _group;
    Ref<RectTransform> _rect;
    Vector2 _restPosition{0.0f};
    float _elapsed = 0.0f;
    bool _running = false;
};

} // namespace Engine
