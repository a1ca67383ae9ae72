#pragma once
// Multicast events.
//
// Raise calls the handlers subscribed at the moment of the raise, in subscription order: a
// handler added during a raise is not called in it, and one removed during a raise is still
// called in it (the raise works on a snapshot, copied only when the list changes mid-raise).
// A handler bound to an owner object is never called once that owner is destroyed, even if its
// subscription is never removed; member-function handlers of objects are always bound. A handler
// that throws is logged and the others still run. Raising with no subscribers does nothing.
#include "engine/core/Assert.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectRegistry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace Engine {

/// What Subscribe returns: pass it to Unsubscribe to remove exactly that handler.
class Subscription {
public:
    Subscription() = default;
    bool IsValid() const { return _id != 0; }
    uint64_t Id() const { return _id; }
    void Reset() { _id = 0; }

private:
    template <class...>
    friend class Event;
    friend class ListenerList;
    explicit Subscription(uint64_t id) : _id(id) {}
    uint64_t _id = 0;
};

namespace Detail {
uint64_t NextSubscriptionId();
void ReportHandlerFailure(const char* what);
using MethodKey = std::array<unsigned char, 16>;
template <class M>
MethodKey KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey), "member function pointer larger than expected");
    MethodKey key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
}
} // namespace Detail

template <class... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    /// A lambda or function; bound to owner (when given) so it never runs after owner is destroyed.
    Subscription Subscribe(Function function, const Object* owner = nullptr) {
        Handler handler;
        handler.id = Detail::NextSubscriptionId();
        handler.function = std::move(function);
        if (owner) {
            handler.owner = owner->Handle();
            handler.bound = true;
        }
        uint64_t id = handler.id;
        Mutable().push_back(std::move(handler));
        return Subscription(id);
    }

    template <class C>
    Subscription Subscribe(C* target, void (C::*method)(Args...)) {
        Handler handler;
        handler.id = Detail::NextSubscriptionId();
        handler.function = [target, method](Args... args) { (target->*method)(args...); };
        handler.target = target;
        handler.method = Detail::KeyOf(method);
        if constexpr (std::is_base_of_v<Object, C>) {
            handler.owner = static_cast<const Object*>(target)->Handle();
            handler.bound = true;
        }
        uint64_t id = handler.id;
        Mutable().push_back(std::move(handler));
        return Subscription(id);
    }

    /// Removes exactly that subscription; false when it is not (or no longer) here.
    bool Unsubscribe(Subscription& subscription) {
        if (!subscription.IsValid() || !_handlers) return false;
        uint64_t id = subscription._id;
        subscription.Reset();
        auto& handlers = Mutable();
        auto it =
            std::find_if(handlers.begin(), handlers.end(), [id](const Handler& h) { return h.id == id; });
        if (it == handlers.end()) return false;
        handlers.erase(it);
        return true;
    }

    /// Removes the most recent subscription of this member function on this target.
    template <class C>
    bool Unsubscribe(C* target, void (C::*method)(Args...)) {
        if (!_handlers) return false;
        auto key = Detail::KeyOf(method);
        auto& handlers = Mutable();
        for (size_t i = handlers.size(); i-- > 0;) {
            if (handlers[i].target == target && handlers[i].method == key) {
                handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    template <class... A>
    void Raise(A&&... args) const {
        std::shared_ptr<const std::vector<Handler>> snapshot = _handlers;
        if (!snapshot) return;
        for (const Handler& handler : *snapshot) {
            if (handler.bound && !ObjectRegistry::Resolve(handler.owner)) continue;
            try {
                handler.function(args...);
            } catch (const std::exception& error) {
                Detail::ReportHandlerFailure(error.what());
            } catch (...) {
                Detail::ReportHandlerFailure("unknown exception");
            }
        }
    }

    /// Subscriptions present, including those whose owner has died.
    size_t Count() const { return _handlers ? _handlers->size() : 0; }
    /// Subscriptions whose handler can still run.
    size_t LiveCount() const {
        size_t count = 0;
        if (_handlers) {
            for (const Handler& handler : *_handlers)
                count += !handler.bound || ObjectRegistry::Resolve(handler.owner);
        }
        return count;
    }
    void Clear() { _handlers.reset(); }

private:
    struct Handler {
        uint64_t id = 0;
        Function function;
        ObjectHandle owner;
        bool bound = false;
        const void* target = nullptr;
        Detail::MethodKey method{};
    };

    // Copy on write: a raise in progress keeps its own snapshot.
    std::vector<Handler>& Mutable() {
        if (!_handlers) {
            _handlers = std::make_shared<std::vector<Handler>>();
        } else if (_handlers.use_count() > 1) {
            _handlers = std::make_shared<std::vector<Handler>>(*_handlers);
        }
        VELMORA_ASSERT(_handlers.use_count() == 1,
                       "a raise in progress keeps its own list: copy the handlers before changing them while "
                       "a raise holds them");
        // Drop handlers of destroyed owners while we are changing the list anyway.
        std::erase_if(*_handlers,
                      [](const Handler& h) { return h.bound && !ObjectRegistry::Resolve(h.owner); });
        return *_handlers;
    }

    std::shared_ptr<std::vector<Handler>> _handlers;
};

} // namespace Engine
