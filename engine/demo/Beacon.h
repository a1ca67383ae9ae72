#pragma once
// Part of the engine's runnable example: blinks a few times through a routine and listens to its
// turntable's event.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine::Demo {

class Turntable;

class Beacon : public Component {
public:
    Ref<Turntable> turntable;
    int blinks = 3;
    static void Describe(TypeBuilder<Beacon>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void OnTurned(int seconds);
    Routine Blink(int times);
    Subscription _turned;
};

} // namespace Engine::Demo
