#pragma once
// Each time its object is shown, it grows from fromScale to its authored scale with a small
// overshoot over duration seconds of game time, so a button that appears catches the eye.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Velmora::Component {

class PopIn : public Engine::Component {
public:
    // Authored.
    float duration = 0.35f;
    /// The share of the authored scale it starts from.
    float fromScale = 0.6f;

    static void Describe(Engine::TypeBuilder<PopIn>& type);

    bool IsPopping() const { return _elapsed < duration; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    void Apply(float share);

    Engine::Vector3 _authoredScale{1.0f};
    float _elapsed = 0.0f;
};

} // namespace Velmora::Component
