/*
 * Records success and failure pulses in a bounded list shared by the whole process, logs each one
 * and then tells a single optional listener. Both public calls go through Pulse, which fixes that
 * order.
 */
#include "engine/services/Haptics.h"

#include "engine/services/Log.h"

#include <string>

namespace Engine {

namespace {

std::vector<HapticPulse>& Recorded() {
    static std::vector<HapticPulse> pulses;
    return pulses;
}

std::function<void(HapticPulse)>& Listener() {
    static std::function<void(HapticPulse)> listener;
    return listener;
}

void Pulse(HapticPulse pulse) {
    std::vector<HapticPulse>& pulses = Recorded();
    // Room is made before the push, so the list never passes the limit: at 1000 pulses the oldest
    // goes, leaving 999 plus the new one.
    if (pulses.size() >= Haptics::MaxPulses) pulses.erase(pulses.begin());
    pulses.push_back(pulse);
    Log::Info(std::string("Haptics: ") + HapticPulseName(pulse) + " pulse");
    // An empty std::function throws when called, hence the test.
    if (Listener()) Listener()(pulse);
}

} // namespace

const char* HapticPulseName(HapticPulse pulse) {
    switch (pulse) {
    case HapticPulse::Success:
        return "success";
    case HapticPulse::Failure:
        return "failure";
    }
    return "success";
}

void Haptics::Success() {
    Pulse(HapticPulse::Success);
}

void Haptics::Failure() {
    Pulse(HapticPulse::Failure);
}

const std::vector<HapticPulse>& Haptics::Pulses() {
    return Recorded();
}

void Haptics::Clear() {
    Recorded().clear();
}

void Haptics::SetListener(std::function<void(HapticPulse)> listener) {
    Listener() = std::move(listener);
}

} // namespace Engine
