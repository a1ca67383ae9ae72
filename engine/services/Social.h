#pragma once
// A stand-in for a social platform SDK. Initialisation is asynchronous like the real ones: the
// callback arrives on the main thread at the first Tick after Initialize, on success and on
// failure alike, so the caller checks IsInitialized to pick its path. Main thread only.
//
// Failure is forced by SetFailInitialization(true) or by the setting "Social.FailInit" being
// non-zero; either is read when the pending initialisation completes.
#include <functional>
#include <string>

namespace Engine {

class Social {
public:
    using InitializedCallback = std::function<void()>;
    using VisibilityCallback = std::function<void(bool isGameShown)>;

    /// The settings key that makes initialisation fail when non-zero.
    static constexpr const char* FailInitKey = "Social.FailInit";

    /// Starts initialisation. Ignored with a warning while one is pending or after success;
    /// allowed again after a failure (the new callbacks replace the old ones).
    static void Initialize(InitializedCallback onInitialized, VisibilityCallback onVisibilityChanged);
    static bool IsInitialized();
    /// True between Initialize and the Tick that completes it.
    static bool IsInitializing();

    /// Records that the app was activated. Before initialisation it is ignored with a warning,
    /// as the real SDKs refuse it.
    static void ActivateApp();
    static int ActivationCount();

    /// Called by the frame loop once per frame; completes a pending initialisation.
    static void Tick();

    static void SetFailInitialization(bool fail);

    /// Fed by the platform when the window is hidden or shown. Calls the visibility callback
    /// (once Initialize has given one) only when the state changes. The game starts shown.
    static void SetGameShown(bool shown);
    static bool IsGameShown();

    /// Back to the start-up state (the settings store is left alone).
    static void Reset();
};

} // namespace Engine
