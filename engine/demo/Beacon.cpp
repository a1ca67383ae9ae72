/*
 * Listens to its turntable while enabled, and from its start runs a routine that logs the blinks
 * and then adds one to the stored DemoRuns count.
 */
#include "engine/demo/Beacon.h"

#include "engine/core/TypeInfo.h"
#include "engine/demo/Turntable.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

namespace Engine::Demo {

namespace {
TypeRegistration<Beacon, Component> registration;
}

void Beacon::Describe(TypeBuilder<Beacon>& type) {
    type.Field("turntable", &Beacon::turntable)
        .Field("blinks", &Beacon::blinks)
        .Method("Blink", &Beacon::Blink);
}

void Beacon::OnEnable() {
    if (turntable) _turned = turntable->Turned.Subscribe(this, &Beacon::OnTurned);
}

// Uses the subscription that OnEnable kept in _turned.
void Beacon::OnDisable() {
    if (turntable) turntable->Turned.Unsubscribe(_turned);
}

void Beacon::OnStart() {
    // The routine is started by name, which has to match the one given in Describe.
    StartRoutine("Blink", blinks);
}

void Beacon::OnTurned(int seconds) {
    if (seconds % 2 == 0) Log::Info("Beacon: an even second");
}

Routine Beacon::Blink(int times) {
    for (int i = 0; i < times; ++i) {
        // The wait comes first: three blinks are logged at about 0.5, 1 and 1.5 s.
        co_await Seconds(0.5);
        Log::Info("Beacon: blink " + std::to_string(i + 1));
    }
    Settings::SetInt("DemoRuns", Settings::GetInt("DemoRuns") + 1);
}

} // namespace Engine::Demo
