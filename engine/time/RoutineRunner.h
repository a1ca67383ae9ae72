#pragma once
// Runs the routines of components. A routine's body runs at once up to its first wait, then
// resumes in the routine phase of later frames. Routines stop when their object becomes inactive
// or their component is destroyed; a routine may stop itself.
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;

class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    void Start(Component& owner, Routine routine, std::string name);
    void Stop(const Component& owner, std::string_view name);
    void StopAll(const Component& owner);
    /// Stops every routine whose owner matches (the lifecycle stops a deactivated subtree at once).
    void StopWhere(const std::function<bool(const Component&)>& matches);
    void Run(int64_t frame, double now);
    size_t Count() const;
    size_t Count(const Component& owner, std::string_view name) const;

private:
    struct Entry {
        Ref<Component> owner;
        const Component* ownerIdentity = nullptr;
        std::string name;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    void Resume(size_t index);
    void Finish(Entry& entry);
    void Sweep();

    std::vector<Entry> _entries;
    int _depth = 0; // nested resumes (a routine starting another); sweeping waits until 0
};

} // namespace Engine
