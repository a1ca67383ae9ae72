#pragma once
// Timers by method name. Due in game time; a delay of 0 fires at the next timer phase; ties fire
// in scheduling order; timers scheduled while the queue runs wait for the next pass, so a
// repeating timer fires at most once a frame. Timers run on while their component is disabled or
// its object inactive, and die with the component.
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;
struct MethodInfo;

class TimerQueue {
public:
    /// period < 0 fires once.
    void Schedule(Component& target, const MethodInfo& method, double due, double period);
    void Cancel(const Component& target, std::string_view method);
    void CancelAll(const Component& target);
    bool IsScheduled(const Component& target, std::string_view method) const;
    void Run(double now);
    size_t Count() const { return _timers.size(); }

private:
    struct Timer {
        Ref<Component> target;
        const Component* owner = nullptr; // identity only, for cancelling
        const MethodInfo* method = nullptr;
        double due = 0.0;
        double period = -1.0;
        uint64_t sequence = 0;
        bool done = false;
    };
    std::vector<Timer> _timers;
    uint64_t _sequence = 0;
};

} // namespace Engine
