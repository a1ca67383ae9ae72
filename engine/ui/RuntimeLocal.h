#pragma once
// One instance of T per runtime, made on first use and freed with that runtime.
//
// The runtime has no slot for module state, so the instance rides in a frame hook of the runtime
// that made it: the runtime frees its hooks when it goes, which frees the instance, and a later
// runtime (even one at the same address) finds the old one expired and makes its own. When T has
// OnFrame(), the hook calls it in Phase each frame.
#include "engine/core/Runtime.h"

#include <memory>
#include <type_traits>

namespace Engine {

template <class T, FramePhase Phase = FramePhase::EndOfFrame>
class RuntimeLocal {
public:
    /// The running runtime's instance; null without a runtime, or before first use unless create.
    static T* Get(bool create = true) {
        Runtime* runtime = Runtime::Current();
        if (!runtime) return nullptr;
        Slot& slot = TheSlot();
        // Only a live instance is compared by runtime: a live one means its runtime is alive too.
        if (std::shared_ptr<T> instance = slot.instance.lock(); instance && slot.runtime == runtime) {
            return instance.get();
        }
        if (!create) return nullptr;
        std::shared_ptr<T> instance;
        if constexpr (std::is_constructible_v<T, Runtime&>) {
            instance = std::make_shared<T>(*runtime);
        } else {
            instance = std::make_shared<T>();
        }
        runtime->AddFrameHook(Phase, [instance] {
            if constexpr (requires { instance->OnFrame(); }) instance->OnFrame();
        });
        slot.instance = instance;
        slot.runtime = runtime;
        return instance.get();
    }

private:
    struct Slot {
        std::weak_ptr<T> instance;
        const Runtime* runtime = nullptr;
    };
    static Slot& TheSlot() {
        static Slot slot;
        return slot;
    }
};

} // namespace Engine
