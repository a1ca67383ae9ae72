/*
 * Creates tweens, keeps them in one list per runtime and advances them once a frame. The public
 * starters check for a runtime, build the tween and pass it to Start, which finds or creates the
 * runtime's system and returns a weak handle. Ended tweens stay in the list until Update erases
 * them after its loop, so the other methods must check whether a tween is running. Querying,
 * completing or killing never creates a system.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/services/Log.h"
#include "engine/tween/MoveTween.h"
#include "engine/tween/ShakeTween.h"
#include "engine/tween/ValueTween.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Engine {

namespace {
// Live systems, one per runtime. Each system is owned by its runtime's frame hook, so it is
// destroyed with the runtime and removes itself from here.
std::vector<Tweens*>& Systems() {
    static std::vector<Tweens*> systems;
    return systems;
}

// Lets each starter warn under its own name and stop before it builds a tween.
Runtime* RuntimeOrWarn(const char* what) {
    Runtime* runtime = Runtime::Current();
    if (!runtime)
        Log::Warning(std::string("Tweens::") + what + ": no runtime is running; no tween is started.");
    return runtime;
}
} // namespace

Tweens::~Tweens() {
    std::erase(Systems(), this);
}

Tweens* Tweens::Current(bool create) {
    Runtime* runtime = Runtime::Current();
    if (!runtime) return nullptr;
    for (Tweens* system : Systems()) {
        // Systems are matched by runtime, so tweens of one runtime are not reached while another
        // is current.
        if (system->_runtime == runtime) return system;
    }
    if (!create) return nullptr;
    // The constructor is private, which std::make_shared cannot call.
    std::shared_ptr<Tweens> system(new Tweens(*runtime));
    Systems().push_back(system.get());
    // The hook's copy of the shared pointer is what keeps the system alive after this returns;
    // Systems holds only a raw pointer, which the destructor removes.
    runtime->AddFrameHook(FramePhase::Tweens, [system] { system->Update(); });
    return system.get();
}

TweenHandle Tweens::Start(std::shared_ptr<Tween> tween) {
    Tweens* system = Current(true);
    if (!system || !tween) return {};
    // The list shares ownership of the tween, while the returned handle only observes it.
    system->_tweens.push_back(tween);
    return TweenHandle(tween);
}

TweenHandle Tweens::Move(Transform& target, const Vector3& to, float duration) {
    if (!RuntimeOrWarn("Move")) return {};
    return Start(std::make_shared<MoveTween>(target, to, duration));
}

TweenHandle Tweens::Color(Object& owner, std::function<Engine::Color()> getter,
                          std::function<void(Engine::Color)> setter, const Engine::Color& to,
                          float duration) {
    if (!RuntimeOrWarn("Color")) return {};
    if (!getter || !setter) {
        Log::Warning("Tweens::Color on '" + owner.Name() +
                     "': a getter and a setter are needed; no tween is started.");
        return {};
    }
    // Building the tween reads the start value through the caller's getter, which may throw; the
    // failure is logged and the caller gets an empty handle.
    try {
        return Start(std::make_shared<ValueTween<Engine::Color>>(owner, std::move(getter), std::move(setter),
                                                                 to, duration));
    } catch (const std::exception& error) {
        Log::Error("Tweens::Color on '" + owner.Name() +
                   "': reading the start value failed: " + error.what());
    }
    return {};
}

TweenHandle Tweens::Float(Object& owner, std::function<float()> getter, std::function<void(float)> setter,
                          float to, float duration) {
    if (!RuntimeOrWarn("Float")) return {};
    if (!getter || !setter) {
        Log::Warning("Tweens::Float on '" + owner.Name() +
                     "': a getter and a setter are needed; no tween is started.");
        return {};
    }
    try {
        return Start(
            std::make_shared<ValueTween<float>>(owner, std::move(getter), std::move(setter), to, duration));
    } catch (const std::exception& error) {
        Log::Error("Tweens::Float on '" + owner.Name() +
                   "': reading the start value failed: " + error.what());
    }
    return {};
}

TweenHandle Tweens::ShakePosition(Transform& target, float duration, float strength, int vibrato,
                                  float randomness, bool fadeOut) {
    if (!RuntimeOrWarn("ShakePosition")) return {};
    auto tween = std::make_shared<ShakeTween>(target, duration, strength, vibrato, randomness, fadeOut);
    // Replaces the default OutQuad, which would rush through the early points and drag out the
    // last ones. The caller can still set another ease through the handle.
    tween->SetEase(Ease::Linear);
    return Start(std::move(tween));
}

void Tweens::CompleteAll() {
    Tweens* system = Current(false);
    if (!system) return;
    // Callbacks may start tweens (and so grow the list); complete the ones present now.
    std::vector<std::shared_ptr<Tween>> running = system->_tweens;
    // A tween that an earlier callback has already completed or killed is passed over by the state
    // check in Complete.
    for (const auto& tween : running)
        tween->Complete();
}

void Tweens::KillAll() {
    if (Tweens* system = Current(false)) {
        // Kill only sets a state and runs no callbacks, so the list cannot change during this
        // loop.
        for (const auto& tween : system->_tweens)
            tween->Kill();
    }
}

size_t Tweens::KillAll(const Object& target) {
    Tweens* system = Current(false);
    if (!system) return 0;
    size_t killed = 0;
    for (const auto& tween : system->_tweens) {
        // The running check keeps tweens that have ended but are not yet erased out of the
        // returned count.
        if (tween->IsRunning() && tween->Targets(target)) {
            tween->Kill();
            ++killed;
        }
    }
    return killed;
}

size_t Tweens::ActiveCount() {
    Tweens* system = Current(false);
    if (!system) return 0;
    return static_cast<size_t>(std::count_if(system->_tweens.begin(), system->_tweens.end(),
                                             [](const auto& t) { return t->IsRunning(); }));
}

void Tweens::Update() {
    // The clock's own step, in double, so long tweens of short frames end on time.
    double dt = _runtime->GetClock().delta;
    int64_t frame = _runtime->GetClock().frame;
    // Tweens started by callbacks during this pass are appended past count and wait for the next
    // frame. Each one is held while it runs: a callback may grow the list.
    size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> tween = _tweens[i];
        // This frame's delta covers time before the tween was made, so counting it would start the
        // tween part way through.
        if (tween->StartFrame() == frame) continue;
        tween->Advance(dt);
    }
    // Erasing waits until the loop is over because removing entries earlier would shift the
    // indices it uses. Tweens appended during the pass are kept if they are still running.
    std::erase_if(_tweens, [](const std::shared_ptr<Tween>& tween) { return !tween->IsRunning(); });
}

} // namespace Engine
