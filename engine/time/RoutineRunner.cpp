/*
 * Keeps one entry per started routine and drives its coroutine handle. Start and Run both go
 * through Resume, the one place that resumes a handle. The stop methods go through Finish, which
 * destroys a suspended coroutine at once but only marks a running one, leaving its destruction to
 * Resume. Entries are addressed by index and erased only in Sweep, at the end of Run and at depth
 * 0, so indices stay valid while nested routines append.
 */
#include "engine/time/RoutineRunner.h"

#include "engine/core/Component.h"
#include "engine/services/Log.h"

#include <algorithm>

namespace Engine {

RoutineRunner::~RoutineRunner() {
    for (Entry& entry : _entries) {
        if (entry.handle) entry.handle.destroy();
    }
}

void RoutineRunner::Start(Component& owner, Routine routine, std::string name) {
    // Release hands the coroutine handle over, so from here the entry owns it and must destroy it
    // exactly once.
    Routine::Handle handle = routine.Release();
    if (!handle) return;
    _entries.push_back(Entry{Ref<Component>(&owner), &owner, std::move(name), handle, false, false});
    Resume(_entries.size() - 1);
}

void RoutineRunner::Finish(Entry& entry) {
    entry.stopped = true;
    // Destroying a coroutine that is executing is undefined behaviour, so a routine that stops
    // itself is only marked here and destroyed once it has suspended.
    if (!entry.running && entry.handle) {
        entry.handle.destroy();
        entry.handle = nullptr;
    }
}

void RoutineRunner::Stop(const Component& owner, std::string_view name) {
    for (Entry& entry : _entries) {
        // Compares the raw pointer for identity and never dereferences it.
        if (!entry.stopped && entry.ownerIdentity == &owner && entry.name == name) Finish(entry);
    }
}

void RoutineRunner::StopAll(const Component& owner) {
    for (Entry& entry : _entries) {
        if (!entry.stopped && entry.ownerIdentity == &owner) Finish(entry);
    }
}

void RoutineRunner::StopWhere(const std::function<bool(const Component&)>& matches) {
    for (Entry& entry : _entries) {
        if (entry.stopped) continue;
        Component* owner = entry.owner.Get();
        // An entry whose owner is gone is finished without calling the predicate, which needs a
        // live component.
        if (!owner || matches(*owner)) Finish(entry);
    }
}

void RoutineRunner::Resume(size_t index) {
    ++_depth;
    _entries[index].running = true;
    Routine::Handle handle = _entries[index].handle;
    handle.resume();
    // The vector may have grown while the routine ran; index again.
    Entry& entry = _entries[index];
    entry.running = false;
    if (auto error = handle.promise().error) {
        handle.promise().error = nullptr;
        Component* owner = entry.owner.Get();
        std::string where =
            owner ? owner->TypeName() + " on '" + owner->Name() + "'" : std::string("a destroyed component");
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Log::Error("Routine '" + entry.name + "' of " + where + " failed: " + e.what());
        } catch (...) {
            Log::Error("Routine '" + entry.name + "' of " + where + " failed");
        }
        entry.stopped = true;
    }
    if (handle.done()) entry.stopped = true;
    // Covers a body that ended, one that failed and one stopped during its own run; clearing the
    // handle lets Sweep drop the entry.
    if (entry.stopped && entry.handle) {
        entry.handle.destroy();
        entry.handle = nullptr;
    }
    --_depth;
}

void RoutineRunner::Run(int64_t frame, double now) {
    size_t count = _entries.size(); // routines started during this pass wait for the next
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = _entries[i];
        if (entry.stopped || !entry.handle) continue;
        Component* owner = entry.owner.Get();
        if (!owner || !owner->GetSceneObject().ActiveInHierarchy()) {
            Finish(entry);
            continue;
        }
        const Routine::promise_type& promise = entry.handle.promise();
        if (frame < promise.resumeFrame) continue;
        // A negative resumeTime means no time condition. The slack absorbs rounding: a wait until
        // 0.5 resumes at now = 0.4999995.
        if (promise.resumeTime >= 0.0 && now + 1e-6 < promise.resumeTime) continue;
        Resume(i);
    }
    Sweep();
}

void RoutineRunner::Sweep() {
    // An outer Resume still holds an index into the vector, so nothing may shift yet.
    if (_depth > 0) return;
    std::erase_if(_entries, [](const Entry& entry) { return entry.stopped && !entry.handle; });
}

size_t RoutineRunner::Count() const {
    return static_cast<size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.stopped; }));
}

size_t RoutineRunner::Count(const Component& owner, std::string_view name) const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [&](const Entry& e) {
        return !e.stopped && e.ownerIdentity == &owner && e.name == name;
    }));
}

} // namespace Engine
