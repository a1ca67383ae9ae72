#pragma once
// A button-style list of click listeners: authored ones (a target and a method name, from content)
// and run-time ones (functions added by code). RemoveAllListeners removes only the run-time ones.
// Invoke calls the authored ones first, then the run-time ones, each in the order added.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {

struct AuthoredListener {
    Ref<Object> target;
    std::string method;
};

class ListenerList {
public:
    void AddAuthored(Object* target, std::string method);
    const std::vector<AuthoredListener>& Authored() const { return _authored; }

    Subscription AddListener(std::function<void()> listener, const Object* owner = nullptr);
    bool RemoveListener(Subscription& subscription) { return _runtime.Unsubscribe(subscription); }
    void RemoveAllListeners() { _runtime.Clear(); }
    size_t RuntimeCount() const { return _runtime.Count(); }

    void Invoke() const;

private:
    std::vector<AuthoredListener> _authored;
    Event<> _runtime;
};

} // namespace Engine
