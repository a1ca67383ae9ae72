/*
 * Runs a small start-up state machine held in one process-wide SocialState. Initialize stores the
 * callbacks and marks the start-up pending; the next Tick settles it as succeeded or failed and
 * then calls back, so Initialize itself never runs game code. ActivateApp counts only after
 * success. SetGameShown passes visibility changes to the second callback, and both callbacks go
 * through CallSafely, which turns exceptions into log lines.
 */
#include "engine/services/Social.h"

#include "engine/scenario/InputRecorder.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <exception>

namespace Engine {

namespace {

// None or Failed moves to Pending in Initialize, and Pending to Succeeded or Failed in Tick; Reset
// returns to None.
enum class InitState { None, Pending, Succeeded, Failed };

struct SocialState {
    InitState init = InitState::None;
    Social::InitializedCallback onInitialized;
    Social::VisibilityCallback onVisibilityChanged;
    bool failInitialization = false;
    bool gameShown = true;
    int activations = 0;
};

SocialState& State() {
    static SocialState state;
    return state;
}

// A throwing game callback must not unwind into the frame loop or the platform layer.
template <typename Callback, typename... Args>
void CallSafely(const char* what, const Callback& callback, Args... args) {
    // An empty callback is legal and skipped, which also covers visibility changes before
    // Initialize has stored one.
    if (!callback) return;
    try {
        callback(args...);
    } catch (const std::exception& error) {
        Log::Error(std::string("Social: the ") + what + " callback threw: " + error.what());
    } catch (...) {
        Log::Error(std::string("Social: the ") + what + " callback threw an unknown exception");
    }
}

} // namespace

void Social::Initialize(InitializedCallback onInitialized, VisibilityCallback onVisibilityChanged) {
    SocialState& state = State();
    if (state.init == InitState::Pending || state.init == InitState::Succeeded) {
        Log::Warning(state.init == InitState::Pending
                         ? "Social: Initialize called while initialising; ignored."
                         : "Social: Initialize called when initialised; ignored.");
        return;
    }
    state.init = InitState::Pending;
    state.onInitialized = std::move(onInitialized);
    state.onVisibilityChanged = std::move(onVisibilityChanged);
    Log::Info("Social: initialising");
}

bool Social::IsInitialized() {
    return State().init == InitState::Succeeded;
}

bool Social::IsInitializing() {
    return State().init == InitState::Pending;
}

void Social::ActivateApp() {
    SocialState& state = State();
    if (state.init != InitState::Succeeded) {
        Log::Warning("Social: ActivateApp called before initialisation completed; ignored.");
        return;
    }
    state.activations++;
    Log::Info("Social: app activated");
}

int Social::ActivationCount() {
    return State().activations;
}

void Social::Tick() {
    SocialState& state = State();
    if (state.init != InitState::Pending) return;
    // Settled before the callback runs, so a retry from inside it waits for the next Tick.
    bool fail = state.failInitialization || Settings::GetInt(FailInitKey) != 0;
    state.init = fail ? InitState::Failed : InitState::Succeeded;
    if (fail) {
        Log::Warning(std::string("Social: initialisation failed (forced by SetFailInitialization or the "
                                 "setting ") +
                     FailInitKey + "); social features are off.");
    } else {
        Log::Info("Social: initialised");
    }
    // Copied: the callback may call Initialize again, which replaces the stored one.
    InitializedCallback callback = state.onInitialized;
    CallSafely("initialisation", callback);
}

void Social::SetFailInitialization(bool fail) {
    State().failInitialization = fail;
}

void Social::SetGameShown(bool shown) {
    // The recorder hears every call, including repeats that the comparison below drops.
    InputRecorder::Visibility(shown);
    SocialState& state = State();
    if (state.gameShown == shown) return;
    state.gameShown = shown;
    // Copied so that the function stays alive while it runs, even if it calls Reset, which
    // destroys the stored one.
    VisibilityCallback callback = state.onVisibilityChanged;
    CallSafely("visibility", callback, shown);
}

bool Social::IsGameShown() {
    return State().gameShown;
}

void Social::Reset() {
    // A pending initialisation is dropped without its callback being called, and the forced
    // failure flag is cleared too.
    State() = SocialState();
}

} // namespace Engine
