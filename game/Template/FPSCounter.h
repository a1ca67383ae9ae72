#pragma once
// Shows "FPS: " and the number of frames counted in the last complete window of at least one
// second of real time (0 during the first one) on the text widget of its object: the frame rate
// also while game time stands still, as it does under the menu.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <cstdint>

class FPSCounter : public Engine::Component {
public:
    /// Frames counted in the current window.
    int32_t _accumulator = 0;
    /// Frames of the last complete window; the value shown.
    int32_t _counter = 0;
    /// Seconds of real time in the current window.
    float _timer = 0.0f;
    Engine::Ref<Engine::Text> _text;

protected:
    void OnStart() override;
    void OnUpdate() override;
};
