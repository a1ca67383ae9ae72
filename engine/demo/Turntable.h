#pragma once
// The engine's runnable example: a turntable that spins and reports every second.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine::Demo {

class Turntable : public Component {
public:
    float degreesPerSecond = 90.0f;
    Event<int> Turned;
    static void Describe(TypeBuilder<Turntable>& type);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Report();
    int _reports = 0;
};

} // namespace Engine::Demo
