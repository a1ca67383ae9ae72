#pragma once
// Named input axes for game code ("Horizontal", "Vertical"), each from -1 to 1.
//
// An axis reads from a held on-screen joystick that provides it (the first enabled one, when
// several are held); otherwise from the value code set (tests, scripted play), which stays until
// changed; otherwise 0. Values belong to the running runtime and go with it.
#include <string_view>

namespace Engine {

class Joystick;

class InputAxes {
public:
    static float Get(std::string_view name);
    /// Clamped to [-1, 1]; a value that is not a number is ignored with a warning.
    static void Set(std::string_view name, float value);
    /// Forgets the values set from code.
    static void Clear();

    /// Joysticks join while enabled.
    static void AddJoystick(Joystick& joystick);
    static void RemoveJoystick(Joystick& joystick);
};

} // namespace Engine
