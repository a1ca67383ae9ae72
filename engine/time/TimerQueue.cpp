/*
 * Holds timers in a flat list and fires those that are due. Run gathers the indices of due timers,
 * sorts them by due time and then by sequence number, and calls each method, logging exceptions so
 * that one failure does not hold up the rest. Finished timers are erased at the end of the pass.
 */
#include "engine/time/TimerQueue.h"

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

#include <algorithm>

namespace Engine {

namespace {
// Delays usually come from floats; a microsecond of slack keeps 0.1f due at 0.1.
constexpr double TimeEpsilon = 1e-6;
} // namespace

void TimerQueue::Schedule(Component& target, const MethodInfo& method, double due, double period) {
    _timers.push_back(Timer{Ref<Component>(&target), &target, &method, due, period, ++_sequence, false});
}

void TimerQueue::Cancel(const Component& target, std::string_view method) {
    for (Timer& timer : _timers) {
        // Only marks the timer; Run checks the mark before firing, so a method can cancel another
        // timer due in the same pass.
        if (timer.owner == &target && timer.method->name == method) timer.done = true;
    }
}

void TimerQueue::CancelAll(const Component& target) {
    for (Timer& timer : _timers) {
        if (timer.owner == &target) timer.done = true;
    }
    std::erase_if(_timers, [](const Timer& timer) { return timer.done; });
}

bool TimerQueue::IsScheduled(const Component& target, std::string_view method) const {
    return std::any_of(_timers.begin(), _timers.end(), [&](const Timer& timer) {
        return !timer.done && timer.owner == &target && timer.target && timer.method->name == method;
    });
}

void TimerQueue::Run(double now) {
    uint64_t newest = _sequence;
    std::vector<size_t> due;
    for (size_t i = 0; i < _timers.size(); ++i) {
        const Timer& timer = _timers[i];
        if (!timer.done && timer.sequence <= newest && timer.due <= now + TimeEpsilon) due.push_back(i);
    }
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        const Timer& x = _timers[a];
        const Timer& y = _timers[b];
        // The sequence number breaks ties, since std::sort alone does not keep equal elements in
        // order.
        return x.due != y.due ? x.due < y.due : x.sequence < y.sequence;
    });
    for (size_t index : due) {
        Timer& timer = _timers[index];
        if (timer.done) continue; // cancelled by an earlier timer of this pass
        Component* target = timer.target.Get();
        if (!target) {
            timer.done = true;
            continue;
        }
        const MethodInfo* method = timer.method;
        // The timer is updated before the call because the method may schedule another one, which
        // can reallocate the vector and invalidate this reference.
        if (timer.period >= 0.0) {
            // Steps from the old due time, not from now, so lateness does not accumulate: due 1.0
            // with period 0.5, fired at 1.2, is next due at 1.5.
            timer.due += timer.period;
        } else {
            timer.done = true;
        }
        try {
            method->call(*target, {});
        } catch (const std::exception& error) {
            Log::Error(target->TypeName() + "." + method->name + " (timer) on '" + target->Name() +
                       "' failed: " + error.what());
        } catch (...) {
            Log::Error(target->TypeName() + "." + method->name + " (timer) on '" + target->Name() +
                       "' failed");
        }
    }
    std::erase_if(_timers, [](const Timer& timer) { return timer.done || !timer.target; });
}

} // namespace Engine
