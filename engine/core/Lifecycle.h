#pragma once
// Runs the components' lifecycle steps.
//
// Batch rule: whenever components become active together (a scene load, an instantiation, one
// SetActive call), their OnCreate and OnEnable run grouped by ascending execution order, then in
// hierarchy order (depth first, component order); each OnCreate is followed by that component's
// own OnEnable. A batch started inside a step runs completely before the call that started it
// returns. Every step re-checks the component's state, so a step that deactivates or disables
// what comes later in the batch is respected.
//
// Pending starts run at the frame boundary by ascending order, then by the order components were
// enabled; those that become pending during the pass start in the same pass; one that is not
// active and enabled by its turn waits until it is enabled again. Updates run by execution order,
// then by the order components were last enabled, and only for started components.
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

namespace Engine {

class Component;
class SceneObject;

class Lifecycle {
public:
    /// Creates and enables what is active under these roots (one batch).
    void Activate(std::span<SceneObject* const> roots);
    void Activate(SceneObject& root);
    /// Disables every live component under root whose object is no longer active, and stops the
    /// routines of everything under it.
    void Deactivate(SceneObject& root);
    /// Disables every live component under root, whatever its state (unloading a scene).
    void DisableAll(SceneObject& root);
    /// A component's enabled flag or its attachment changed.
    void Refresh(Component& component);

    void RunPendingStarts();
    void Update();
    void LateUpdate();
    void PhysicsStep();

    /// Runs the disabling and destruction steps under root and drops its timers and routines. The
    /// caller frees the objects afterwards.
    void Destroy(SceneObject& root);
    void Destroy(Component& component);
    /// Drops the emptied places of the update lists (at the end of the frame).
    void Compact();

    size_t LiveCount() const { return _liveCount; }

private:
    void Create(Component& component);
    void Enable(Component& component);
    void Disable(Component& component);
    void ForEachUpdating(void (Component::*step)(), uint8_t stepBit, const char* stepName);
    /// The component's type has no code for the step: stop calling it for this member.
    void SkipStep(const Component& component, uint8_t stepBit);
    void RemoveFromGroup(Component& component);

    friend class Component;

    struct Group {
        std::vector<Component*> members; // null where a member was disabled
        std::vector<uint8_t> steps;      // each member's Component::Step bits
        size_t holes = 0;
    };
    std::map<int, Group> _groups; // by execution order; nodes stay put when a group is added mid-pass
    std::vector<Ref<Component>> _pendingStarts;
    uint64_t _enableSequence = 0;
    size_t _liveCount = 0;
};

} // namespace Engine
