#pragma once
// Keeps the GL driver libraries that EGL and SDL load at run time in memory until the process
// ends. Without this, tearing a context down unloads the driver, which leaves allocations the
// leak checker can no longer attribute (reported as leaks of an unknown module), and the next
// context pays for loading the driver again.
namespace Engine {

class GlLibraries {
public:
    /// Marks every shared library loaded so far as never to be unloaded. Call once a context exists.
    static void PinLoaded();
};

} // namespace Engine
