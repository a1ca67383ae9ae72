#pragma once
// Frame-stepped routines as C++20 coroutines. A routine body awaits NextFrame() or Seconds(t)
// (game time); the routine runner resumes it in the routine phase of a later frame. A Routine
// value owns its coroutine until it is handed to Component::StartRoutine.
#include "engine/time/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace Engine {

class Routine {
public:
    struct promise_type {
        int64_t resumeFrame = 0;  // resume no earlier than this frame
        double resumeTime = -1.0; // and, when set, no earlier than this game time
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Suspended at first, so the runner can register it before its body runs.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(_handle); }
    /// Gives up ownership of the coroutine (the runner takes it).
    Handle Release() { return std::exchange(_handle, nullptr); }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = nullptr;
    }
    Handle _handle;
};

/// Awaiting it resumes the routine in the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

/// Awaiting it resumes the routine in the first routine phase at least this many seconds of game
/// time later (never in the same frame).
struct Seconds {
    explicit Seconds(double seconds) : duration(seconds) {}
    double duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

} // namespace Engine
