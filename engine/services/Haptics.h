#pragma once
// A stand-in for the device's haptic feedback: short success and failure pulses. Each pulse is
// logged and recorded so tests and scenario traces can check the game asked for it. Main thread
// only.
#include <cstddef>
#include <functional>
#include <vector>

namespace Engine {

enum class HapticPulse { Success, Failure };

/// "success" or "failure".
const char* HapticPulseName(HapticPulse pulse);

class Haptics {
public:
    static void Success();
    static void Failure();

    static constexpr size_t MaxPulses = 1000;

    /// The pulses since the last Clear, oldest first (at most MaxPulses: older ones are dropped).
    static const std::vector<HapticPulse>& Pulses();
    static void Clear();

    /// Told of every pulse after it is recorded: the platform that can vibrate does it here.
    static void SetListener(std::function<void(HapticPulse)> listener);
};

} // namespace Engine
