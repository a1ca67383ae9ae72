/*
 * Carries components through creation, enabling, starting, updating, disabling and destruction,
 * using flags kept on the component itself to decide which step is due. Activate and Refresh lead
 * to Create and then Enable, which puts the component in the update group of its execution order
 * and queues its first start. RunPendingStarts must reach a component before the update passes
 * will call it. Disable empties its place in the group, and Compact later closes such gaps.
 * Component code runs through Guarded, and may re-enter this class, so flags and lists are changed
 * before the call.
 */
#include "engine/core/Lifecycle.h"

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

#include <algorithm>
#include <exception>

namespace Engine {

namespace {

// A step that throws is logged and the frame goes on.
template <class F>
void Guarded(Component& component, const char* step, F&& call) {
    // The callers' flag changes are not rolled back on a throw: a component whose OnCreate failed
    // still counts as created and goes on to be enabled.
    try {
        call();
    } catch (const std::exception& error) {
        Log::Error(component.TypeName() + "." + step + " on '" + component.Name() +
                   "' failed: " + error.what());
    } catch (...) {
        Log::Error(component.TypeName() + "." + step + " on '" + component.Name() +
                   "' failed with an unknown exception");
    }
}

} // namespace

void Lifecycle::Activate(SceneObject& root) {
    SceneObject* roots[] = {&root};
    Activate(roots);
}

void Lifecycle::Activate(std::span<SceneObject* const> roots) {
    std::vector<Component*> batch;
    for (SceneObject* root : roots) {
        // Walk visits its starting object without testing it, so the root's own active state has
        // to be checked here.
        if (!root || !root->ActiveInHierarchy() || !root->IsInRunningScene()) continue;
        root->Walk(
            [&](SceneObject& object) {
                for (const auto& component : object._components) {
                    Component& c = *component;
                    if (c._passive) continue;
                    // A component not yet created is taken even when disabled, since it still gets
                    // its OnCreate; one already created is taken only if it is waiting to be
                    // enabled.
                    if (!c._created || (!c._live && c._enabled)) batch.push_back(&c);
                }
            },
            true);
    }
    // The walk collected hierarchy order, and a stable sort keeps it among equals: orders 10, 0,
    // 10 become 0, first 10, second 10.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Component* a, const Component* b) { return a->_order < b->_order; });
    // Destruction is deferred, so the pointers stay valid for the whole batch; a step may still
    // change what later members should do, hence the checks.
    for (Component* component : batch) {
        Component& c = *component;
        if (!c._object->ActiveInHierarchy() || !c._object->IsInRunningScene()) continue;
        if (!c._created) Create(c);
        // Asked after Create because OnCreate may have disabled the component, or a nested call
        // may already have made it live.
        if (c.ShouldBeLive() && !c._live) Enable(c);
    }
}

// Expects the active flags to be updated already. The walk includes inactive objects, as those are
// the ones to disable, and it finishes before any OnDisable can change the hierarchy.
void Lifecycle::Deactivate(SceneObject& root) {
    std::vector<Component*> affected;
    root.Walk([&](SceneObject& object) {
        for (const auto& component : object._components)
            affected.push_back(component.get());
    });
    for (Component* component : affected) {
        if (component->_live && !component->ShouldBeLive()) Disable(*component);
    }
    // The test covers every routine whose object is inactive, not just those under root.
    if (Runtime* runtime = Runtime::Current()) {
        runtime->Routines().StopWhere(
            [](const Component& c) { return !c.GetSceneObject().ActiveInHierarchy(); });
    }
}

// Unlike Deactivate this does not ask ShouldBeLive, so components on objects that are still active
// are disabled too.
void Lifecycle::DisableAll(SceneObject& root) {
    std::vector<Component*> live;
    root.Walk([&](SceneObject& object) {
        for (const auto& component : object._components) {
            if (component->_live) live.push_back(component.get());
        }
    });
    for (Component* component : live) {
        // An earlier OnDisable may already have disabled this one, and Disable asserts that it is
        // live.
        if (component->_live) Disable(*component);
    }
}

// Brings one component in line with its current state; when nothing has to change, no step runs.
void Lifecycle::Refresh(Component& component) {
    if (component._passive || !component._object) return;
    if (component.ShouldBeLive()) {
        if (!component._created) Create(component);
        if (component.ShouldBeLive() && !component._live) Enable(component);
    } else if (component._live) {
        Disable(component);
    } else if (!component._created && component._object->ActiveInHierarchy() &&
               component._object->IsInRunningScene()) {
        // Added disabled to an active object: it is created all the same.
        Create(component);
    }
}

void Lifecycle::Create(Component& component) {
    VELMORA_ASSERT(!component._created, "OnCreate runs once per component: check _created before Create");
    // Set before the call, so that an activation started inside OnCreate does not create the
    // component a second time.
    component._created = true;
    Guarded(component, "OnCreate", [&] { component.OnCreate(); });
}

void Lifecycle::Enable(Component& component) {
    VELMORA_ASSERT(component._created && !component._live,
                   "a component is enabled after its OnCreate and only while not live: Create first, and "
                   "check _live before Enable");
    // All bookkeeping comes before OnEnable, so an OnEnable that disables its own component finds
    // a live component with a slot to give up.
    component._live = true;
    ++_liveCount;
    SceneObject::NoteHierarchyChange();
    component._enableSequence = ++_enableSequence;
    // Join the end of its order group for updates.
    Group& group = _groups[component._order];
    component._updateGroup = component._order;
    // The slot is the index the member is about to get: with three places in the group, holes
    // included, it is 3.
    component._updateSlot = static_cast<int32_t>(group.members.size());
    group.members.push_back(&component);
    group.steps.push_back(component.Type().steps);
    // A start happens once in a component's life. The pending flag prevents a second entry when it
    // is disabled and enabled again before its turn.
    if (!component._started && !component._startPending) {
        component._startPending = true;
        _pendingStarts.emplace_back(&component);
    }
    Guarded(component, "OnEnable", [&] { component.OnEnable(); });
}

void Lifecycle::RemoveFromGroup(Component& component) {
    if (component._updateSlot < 0) return;
    // Looks under the order recorded by Enable, not the current _order, because that is the group
    // holding the slot.
    auto it = _groups.find(component._updateGroup);
    if (it != _groups.end()) {
        Group& group = it->second;
        if (static_cast<size_t>(component._updateSlot) < group.members.size() &&
            group.members[component._updateSlot] == &component) {
            // The place is emptied, not erased: erasing would shift later members, making their
            // stored slots wrong and causing a running pass to skip one.
            group.members[component._updateSlot] = nullptr;
            ++group.holes;
        }
    }
    component._updateSlot = -1;
    component._updateGroup = -1;
}

void Lifecycle::Disable(Component& component) {
    VELMORA_ASSERT(component._live && _liveCount > 0,
                   "only a live component is disabled, once: check _live before Disable");
    // A queued start is left in place; RunPendingStarts drops it if the component is still not
    // live by then.
    component._live = false;
    --_liveCount;
    SceneObject::NoteHierarchyChange();
    RemoveFromGroup(component);
    Guarded(component, "OnDisable", [&] { component.OnDisable(); });
}

void Lifecycle::RunPendingStarts() {
    while (!_pendingStarts.empty()) {
        std::vector<Ref<Component>> pass;
        // Starts queued by an OnStart go into the emptied list, not the one being iterated, and
        // the outer loop picks them up.
        pass.swap(_pendingStarts);
        std::stable_sort(pass.begin(), pass.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            const Component* x = a.Get();
            const Component* y = b.Get();
            // Destroyed components sort last and count as equal to each other, which keeps the
            // ordering consistent for the sort.
            if (!x || !y) return x && !y;
            if (x->_order != y->_order) return x->_order < y->_order;
            return x->_enableSequence < y->_enableSequence;
        });
        for (const Ref<Component>& ref : pass) {
            Component* component = ref.Get();
            if (!component) continue;
            // Cleared before the checks, so a component passed over here can be queued again by
            // its next Enable.
            component->_startPending = false;
            // Not active and enabled by its turn: Enable queues it again later.
            if (!component->_live || component->_started) continue;
            VELMORA_ASSERT(component->_created, "OnStart follows OnCreate: only Enable queues a start");
            component->_started = true;
            Guarded(*component, "OnStart", [&] { component->OnStart(); });
        }
    }
}

void Lifecycle::ForEachUpdating(void (Component::*step)(), uint8_t stepBit, const char* stepName) {
    // Members enabled during this pass wait for the next one, whatever their group: each group's
    // members are counted before the pass, so that one enabled by an earlier group's step is not
    // reached in a later group (nor in a group added meanwhile). Map nodes stay put.
    std::vector<std::pair<Group*, size_t>> pass;
    pass.reserve(_groups.size());
    for (auto& [order, group] : _groups) {
        VELMORA_ASSERT(group.members.size() == group.steps.size(),
                       "a group keeps a step mask per member: change members and steps together");
        pass.emplace_back(&group, group.members.size());
    }
    for (auto [group, count] : pass) {
        // Members are read by index each time because a step may enable a component and make the
        // vector reallocate.
        for (size_t i = 0; i < count && i < group->members.size(); ++i) {
            if (!(group->steps[i] & stepBit)) continue; // the empty default: nothing to call
            Component* component = group->members[i];
            // Null is a place emptied by Disable; a component enabled since the last start pass is
            // live but not yet started.
            if (!component || !component->_started || !component->_live) continue;
            Guarded(*component, stepName, [&] { (component->*step)(); });
        }
    }
}

// Changes one byte and moves nothing, so it can run in the middle of a pass. Enable copies the
// type's mask afresh, so the cleared bit lasts until the component is next enabled. For example,
// mask 7 without bit 2 leaves 5.
void Lifecycle::SkipStep(const Component& component, uint8_t stepBit) {
    if (component._updateSlot < 0) return;
    auto it = _groups.find(component._updateGroup);
    if (it == _groups.end()) return;
    Group& group = it->second;
    size_t slot = static_cast<size_t>(component._updateSlot);
    if (slot < group.members.size() && group.members[slot] == &component)
        group.steps[slot] &= static_cast<uint8_t>(~stepBit);
}

void Lifecycle::Update() {
    ForEachUpdating(&Component::OnUpdate, Component::UpdateStep, "OnUpdate");
}
void Lifecycle::LateUpdate() {
    ForEachUpdating(&Component::OnLateUpdate, Component::LateUpdateStep, "OnLateUpdate");
}
void Lifecycle::PhysicsStep() {
    ForEachUpdating(&Component::OnPhysicsStep, Component::PhysicsStepStep, "OnPhysicsStep");
}

void Lifecycle::Destroy(SceneObject& root) {
    std::vector<Component*> components;
    root.Walk([&](SceneObject& object) {
        for (const auto& component : object._components)
            components.push_back(component.get());
    });
    // Every component is disabled before the first is destroyed, so an OnDisable can still use its
    // neighbours before their OnDestroy.
    for (Component* component : components) {
        if (component->_live) Disable(*component);
    }
    for (Component* component : components)
        Destroy(*component);
}

void Lifecycle::Destroy(Component& component) {
    if (component._live) Disable(component);
    // Routines and timers go before OnDestroy. With no current runtime there are none to drop, and
    // the remaining steps still run.
    if (Runtime* runtime = Runtime::Current()) {
        runtime->Routines().StopAll(component);
        runtime->Timers().CancelAll(component);
    }
    if (component._created && !component._passive) {
        // Cleared first, so a repeated Destroy does not call OnDestroy again.
        component._created = false;
        Guarded(component, "OnDestroy", [&] { component.OnDestroy(); });
    }
}

// Must not run during an update pass, which relies on indices staying put. Order is kept: A, null,
// B becomes A, B, and B's slot goes from 2 to 1.
void Lifecycle::Compact() {
    for (auto& [order, group] : _groups) {
        if (group.holes == 0) continue;
        size_t kept = 0;
        for (size_t i = 0; i < group.members.size(); ++i) {
            if (!group.members[i]) continue;
            group.members[kept] = group.members[i];
            // The mask moves with its member, since both vectors are read with the same index.
            group.steps[kept] = group.steps[i];
            group.members[kept]->_updateSlot = static_cast<int32_t>(kept);
            ++kept;
        }
        group.members.resize(kept);
        group.steps.resize(kept);
        group.holes = 0;
    }
}

} // namespace Engine
