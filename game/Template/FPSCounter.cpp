#include "Template/FPSCounter.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

namespace {
Engine::TypeRegistration<FPSCounter, Engine::Component> registration;
}

void FPSCounter::OnStart() {
    _text = GetComponent<Engine::Text>();
    if (!_text)
        Engine::Log::Warning("FPSCounter: There is no Text on '" + Name() + "'; it counts without showing.");
}

void FPSCounter::OnUpdate() {
    ++_accumulator;
    // Real time: the menu stops game time, and the rate is the screen's, not the game clock's.
    _timer += Engine::Time::UnscaledDeltaTime();
    if (_timer >= 1.0f) {
        _counter = _accumulator;
        _accumulator = 0;
        _timer = 0.0f;
    }
    if (Engine::Text* text = _text.Get()) text->text = "FPS: " + std::to_string(_counter);
}
