#pragma once
// A component lives on a scene object and, while its object is active in a running scene, gets
// the lifecycle steps in this order: OnCreate (once, the first time its object is active, even
// when the component is disabled), OnEnable (each time it becomes enabled and active), OnStart
// (once, at a frame boundary before its first update), OnUpdate / OnLateUpdate / OnPhysicsStep,
// OnDisable (each time that ends, and before destruction), OnDestroy (only if it was created).
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class SceneObject;
class Transform;
struct TypeInfo;

class Component : public Object {
public:
    Component();
    ~Component() override;

    /// The name of the object it is on.
    const std::string& Name() const override;
    SceneObject& GetSceneObject() const { return *_object; }
    bool IsAttached() const { return _object != nullptr; }
    Transform& GetTransform() const;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Its OnEnable has run and its OnDisable not since: enabled, on an active object, in a running scene.
    bool IsActiveAndEnabled() const { return _live; }
    bool HasStarted() const { return _started; }

    const TypeInfo& Type() const;
    /// The dotted, namespace-qualified type name ("Velmora.Presenter.Spraycan").
    const std::string& TypeName() const;
    int ExecutionOrder() const { return _order; }

    /// The per-frame steps, as bits for the lifecycle's skipping of the empty defaults.
    enum Step : uint8_t { UpdateStep = 1, LateUpdateStep = 2, PhysicsStepStep = 4, AllSteps = 7 };

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    /// Calls the named method (from this type's method registry) after delay seconds of game time.
    /// An unknown name logs a warning and schedules nothing.
    void Invoke(std::string_view method, double delay);
    /// Calls the named method after first seconds, then every period seconds (at most once a frame).
    void InvokeRepeating(std::string_view method, double first, double period);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    /// Starts the named routine method with its argument. Its body runs at once up to its first
    /// wait. On an inactive object it logs a warning and starts nothing.
    bool StartRoutine(std::string_view method, std::any argument = {});
    /// Starts a routine made by calling a routine function; name lets StopRoutines find it.
    bool StartRoutine(Routine routine, std::string name = {});
    void StopRoutines(std::string_view name);
    void StopAllRoutines();

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnDestroy() {}

    /// Components that never take part in the lifecycle (the transform) say so at construction.
    void MarkPassive() { _passive = true; }

private:
    // The per-frame steps' defaults are private, so no override can call them: a default that
    // runs is proof that the type has no code of its own for that step, and the lifecycle stops
    // calling it for the type (a scene holds many components that only react to events).
    virtual void OnUpdate() { DefaultStepRan(UpdateStep); }
    virtual void OnLateUpdate() { DefaultStepRan(LateUpdateStep); }
    virtual void OnPhysicsStep() { DefaultStepRan(PhysicsStepStep); }
    void DefaultStepRan(Step step) const;

    friend class Lifecycle;
    friend class SceneObject;
    friend class ComponentCast;

    bool ShouldBeLive() const;

    SceneObject* _object = nullptr; // the owner; it outlives its components
    mutable const TypeInfo* _type = nullptr;
    mutable uint32_t _castId = 0; // ComponentCast's id of the concrete type, 0 until first asked
    int _order = 0;
    bool _enabled = true;
    bool _passive = false;
    bool _created = false;
    bool _live = false;
    bool _started = false;
    bool _startPending = false;
    int32_t _updateGroup = -1;
    int32_t _updateSlot = -1;
    uint64_t _enableSequence = 0;
};

} // namespace Engine

#include "engine/core/SceneObject.h"

namespace Engine {

template <class T>
T* Component::GetComponent() const {
    return _object->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _object->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _object->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return _object->GetComponentInParent<T>();
}

} // namespace Engine
