/*
 * Gives components their timers, routines and enabled state by passing requests to the current
 * runtime's services. Methods named by text are looked up in the component's TypeInfo, which says
 * whether each can be called or started as a routine. Without a current runtime nothing is
 * scheduled, started or cancelled. Routines also need an owning object that is active in the
 * hierarchy.
 */
#include "engine/core/Component.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {
TypeRegistration<Component, Component> registration;
// Name returns a reference, so the fallback text has to outlive the call.
const std::string detachedName = "(detached)";
} // namespace

Component::Component() = default;

Component::~Component() {
    // Normally the lifecycle has let go already; this covers objects freed by their holder.
    if (_updateSlot >= 0) {
        // A slot of 0 or more means an update group still holds this component; leaving it there
        // would keep a pointer to freed memory.
        if (Runtime* runtime = Runtime::Current()) runtime->GetLifecycle().RemoveFromGroup(*this);
    }
}

const std::string& Component::Name() const {
    return _object ? _object->Name() : detachedName;
}

Transform& Component::GetTransform() const {
    // The component must be attached to an object; unlike Name, this has no fallback for a
    // detached one.
    return _object->GetTransform();
}

const TypeInfo& Component::Type() const {
    // Looked up once and cached. Don't call it from a constructor: typeid would give the class
    // under construction, and that answer would stick for the derived object.
    if (!_type) _type = &TypeRegistry::Ensure(typeid(*this));
    return *_type;
}

void Component::DefaultStepRan(Step step) const {
    // The bit is cleared in the record shared by the whole type, so it affects its other instances
    // too; SkipStep then passes on this component.
    const_cast<TypeInfo&>(Type()).steps &= static_cast<uint8_t>(~step);
    if (Runtime* runtime = Runtime::Current()) runtime->GetLifecycle().SkipStep(*this, step);
}

const std::string& Component::TypeName() const {
    return Type().name;
}

bool Component::ShouldBeLive() const {
    return _enabled && !_passive && _object && _object->ActiveInHierarchy() && _object->IsInRunningScene();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // The flag is kept even without an object or runtime, so ShouldBeLive takes it into account
    // later.
    _enabled = enabled;
    if (_object && Runtime::Current()) Runtime::Current()->GetLifecycle().Refresh(*this);
}

void Component::Invoke(std::string_view method, double delay) {
    // A negative period marks a single call and passes the check for periods that are too short.
    InvokeRepeating(method, delay, -1.0);
}

void Component::InvokeRepeating(std::string_view method, double first, double period) {
    Runtime* runtime = Runtime::Current();
    const MethodInfo* info = Type().FindMethod(method);
    if (!info || !info->call) {
        Log::Warning("Invoke: " + TypeName() + " has no method named \"" + std::string(method) + "\" (on '" +
                     Name() + "'); nothing was scheduled.");
        return;
    }
    if (!runtime) return;
    // A period of 0 would be due again at the same moment, without time moving on.
    if (period >= 0.0 && period < 1e-6) {
        Log::Warning("InvokeRepeating: the period of \"" + std::string(method) +
                     "\" must be above 0; nothing was scheduled.");
        return;
    }
    // A negative delay counts as 0: at time 10, a first of -2 schedules for 10.
    runtime->Timers().Schedule(*this, *info, Time::Now() + std::max(0.0, first), period);
}

void Component::CancelInvoke() {
    if (Runtime* runtime = Runtime::Current()) runtime->Timers().CancelAll(*this);
}

void Component::CancelInvoke(std::string_view method) {
    if (Runtime* runtime = Runtime::Current()) runtime->Timers().Cancel(*this, method);
}

bool Component::IsInvoking(std::string_view method) const {
    Runtime* runtime = Runtime::Current();
    return runtime && runtime->Timers().IsScheduled(*this, method);
}

bool Component::StartRoutine(std::string_view method, std::any argument) {
    const MethodInfo* info = Type().FindMethod(method);
    // A method can exist and still not be a routine; it then has no start function and is refused
    // here.
    if (!info || !info->start) {
        Log::Warning("StartRoutine: " + TypeName() + " has no routine named \"" + std::string(method) +
                     "\" (on '" + Name() + "').");
        return false;
    }
    // Checked before the start function runs, so an inactive object doesn't get a routine created
    // in vain.
    if (!_object || !_object->ActiveInHierarchy()) {
        Log::Warning("StartRoutine: routine \"" + std::string(method) + "\" cannot start because '" + Name() +
                     "' is inactive.");
        return false;
    }
    Routine routine;
    try {
        // A std::exception thrown while creating the routine is logged and becomes false, so it
        // doesn't reach the caller.
        routine = info->start(*this, argument);
    } catch (const std::exception& error) {
        Log::Error("StartRoutine: \"" + std::string(method) + "\" failed: " + error.what());
        return false;
    }
    return StartRoutine(std::move(routine), std::string(method));
}

bool Component::StartRoutine(Routine routine, std::string name) {
    Runtime* runtime = Runtime::Current();
    if (!_object || !_object->ActiveInHierarchy() || !runtime) {
        Log::Warning("StartRoutine: routine \"" + name + "\" cannot start because '" + Name() +
                     "' is inactive.");
        return false;
    }
    // An invalid routine returns false without a log line, unlike the refusals above.
    if (!routine.IsValid()) return false;
    runtime->Routines().Start(*this, std::move(routine), std::move(name));
    return true;
}

void Component::StopRoutines(std::string_view name) {
    if (Runtime* runtime = Runtime::Current()) runtime->Routines().Stop(*this, name);
}

void Component::StopAllRoutines() {
    if (Runtime* runtime = Runtime::Current()) runtime->Routines().StopAll(*this);
}

} // namespace Engine
