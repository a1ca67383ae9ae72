/*
 * Turns its transform about the y axis every frame and, on a separate one-second timer, logs the
 * yaw and raises Turned with the running count.
 */
#include "engine/demo/Turntable.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

namespace Engine::Demo {

namespace {
TypeRegistration<Turntable, Component> registration;
}

void Turntable::Describe(TypeBuilder<Turntable>& type) {
    type.Field("degreesPerSecond", &Turntable::degreesPerSecond).Method("Report", &Turntable::Report);
}

void Turntable::OnStart() {
    InvokeRepeating("Report", 1.0, 1.0);
}

void Turntable::OnUpdate() {
    // Scaled by the frame time, so 90 degrees per second over a 0.02 s frame gives 1.8 degrees.
    GetTransform().Rotate({0.0f, degreesPerSecond * Time::DeltaTime(), 0.0f});
}

void Turntable::Report() {
    int seconds = ++_reports;
    // Adding 0.5 before the cast rounds to the nearest degree: 89.7 prints as 90.
    Log::Info("Turntable: yaw " + std::to_string(static_cast<int>(GetTransform().EulerAngles().y + 0.5f)) +
              " after " + std::to_string(seconds) + " s");
    Turned.Raise(seconds);
}

} // namespace Engine::Demo
