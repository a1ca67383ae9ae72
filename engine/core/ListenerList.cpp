/*
 * Holds authored listeners as a weak target plus a method name and hands run-time functions to an
 * event. Invoke resolves each authored entry through the type registry at call time, then raises
 * the event.
 */
#include "engine/core/ListenerList.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

namespace Engine {

void ListenerList::AddAuthored(Object* target, std::string method) {
    _authored.push_back(AuthoredListener{Ref<Object>(target), std::move(method)});
}

Subscription ListenerList::AddListener(std::function<void()> listener, const Object* owner) {
    return _runtime.Subscribe(std::move(listener), owner);
}

void ListenerList::Invoke() const {
    for (const AuthoredListener& listener : _authored) {
        Object* target = listener.target.Get();
        if (!target) continue; // its target was destroyed
        const TypeInfo& type = TypeRegistry::Ensure(typeid(*target));
        // Found by the target's dynamic type on each call, so a derived type's method table is the
        // one searched.
        const MethodInfo* method = type.FindMethod(listener.method);
        if (!method || !method->call) {
            Log::Warning("Listener: " + type.name + " on '" + target->Name() + "' has no method named \"" +
                         listener.method + "\".");
            continue;
        }
        // A listener that throws a std::exception is logged and the rest still run.
        try {
            method->call(*target, {});
        } catch (const std::exception& error) {
            Log::Error("Listener " + type.name + "." + listener.method + " failed: " + error.what());
        }
    }
    _runtime.Raise();
}

} // namespace Engine
