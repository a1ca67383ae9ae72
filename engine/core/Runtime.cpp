/*
 * Drives the frame and the life of the running scene. Step advances the clock, then runs hooks,
 * lifecycle steps, timers and routines in a fixed order and finishes in EndOfFrame, which frees
 * queued objects before it swaps in a requested scene. LoadScene and QueueDestroy only record work
 * for that point, while ReplaceScene acts at once. Unloading and installing both go through the
 * lifecycle, so objects get their teardown before they are freed and their scene pointers before
 * they are activated.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scenario/InputRecorder.h"
#include "engine/services/Log.h"
#include "engine/services/Social.h"

#include <cmath>

namespace Engine {

Runtime* Runtime::_current = nullptr;
int Runtime::_reproducibleHolds = 0;

// Counts holds, so overlapping users each release their own; an extra release stops at zero
// instead of cancelling a later hold.
void Runtime::HoldReproducible(bool hold) {
    _reproducibleHolds = std::max(0, _reproducibleHolds + (hold ? 1 : -1));
}

namespace {
// A function-local static is built on first use, so hooks can be registered from other files'
// static initialisers whatever their order.
std::vector<std::pair<StartupPhase, std::function<void()>>>& StartupHooks() {
    static std::vector<std::pair<StartupPhase, std::function<void()>>> hooks;
    return hooks;
}
} // namespace

Runtime::Runtime() : _scene(std::make_unique<Scene>("Untitled")) {
    if (_current)
        Log::Error("Runtime: a second runtime was created while one is running; the newer one takes over.");
    _current = this;
    _scene->_running = true;
    Log::SetClock([this] { return std::pair<int64_t, double>(_clock.frame, _clock.now); });
}

// The scene goes first, while _current and the log clock still work for teardown code. The clock
// callback captures this, so it has to be cleared before the members die.
Runtime::~Runtime() {
    UnloadScene();
    _scene.reset();
    Log::SetClock(nullptr);
    // A newer runtime may have taken over; its pointer must survive this one.
    if (_current == this) _current = nullptr;
}

void Runtime::AddStartupHook(StartupPhase phase, std::function<void()> hook) {
    StartupHooks().emplace_back(phase, std::move(hook));
}

// Hooks stay in the list after running, so a later runtime runs them again on its own first load.
void Runtime::RunStartupHooks(StartupPhase phase) {
    for (auto& [when, hook] : StartupHooks()) {
        if (when != phase) continue;
        try {
            hook();
        } catch (const std::exception& error) {
            Log::Error(std::string("A start-up hook failed: ") + error.what());
        }
    }
}

const std::string& Runtime::ActiveSceneName() const {
    return _scene->Name();
}

int Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    _hooks.push_back(Hook{_nextHookId, phase, std::move(hook)});
    return _nextHookId++;
}

void Runtime::RemoveFrameHook(int id) {
    std::erase_if(_hooks, [id](const Hook& hook) { return hook.id == id; });
}

void Runtime::RunHooks(FramePhase phase) {
    // A hook may add or remove hooks; run the ones present now, by id.
    std::vector<int> ids;
    for (const Hook& hook : _hooks) {
        if (hook.phase == phase) ids.push_back(hook.id);
    }
    for (int id : ids) {
        // Searched afresh for each id, because an earlier hook may have removed this one or made
        // the vector reallocate. For the same reason the loop breaks right after the call instead
        // of advancing.
        for (Hook& hook : _hooks) {
            if (hook.id != id) continue;
            auto run = hook.run; // the hook may remove itself
            try {
                run();
            } catch (const std::exception& error) {
                Log::Error(std::string("A frame system failed: ") + error.what());
            }
            break;
        }
    }
}

void Runtime::Step(double unscaledDelta) {
    if (_current != this) _current = this;
    // A negative frame length counts as zero, so the clock never runs backwards from it.
    unscaledDelta = std::max(0.0, unscaledDelta);
    InputRecorder::FrameStep(unscaledDelta);
    // Cleared on every way out, so input after a failed frame is still the platform's.
    struct InFrameFlag {
        bool& flag;
        explicit InFrameFlag(bool& f) : flag(f) { flag = true; }
        ~InFrameFlag() { flag = false; }
    } inFrame(_inFrame);
    _clock.frame++;
    _clock.unscaledDelta = unscaledDelta;
    _clock.unscaledNow += unscaledDelta;
    _clock.delta = unscaledDelta * _clock.timeScale;
    _clock.now += _clock.delta;

    // Platform callbacks (the social layer's) arrive on the main thread at the frame's start.
    Social::Tick();
    RunHooks(FramePhase::FrameStart);
    _lifecycle.RunPendingStarts();

    _clock.physicsAccumulator += _clock.delta;
    // The small addition keeps a quotient such as 4.9999999999 from being floored to 4 instead of
    // 5.
    int maxSteps = static_cast<int>(std::floor(_clock.maxCatchUp / _clock.fixedStep + 1e-9));
    int steps = 0;
    // With a fixedStep of 0.02 and 0.05 accumulated, two steps run and 0.01 waits for the next
    // frame.
    while (_clock.physicsAccumulator + 1e-9 >= _clock.fixedStep && steps < maxSteps) {
        _clock.inPhysicsStep = true;
        _lifecycle.PhysicsStep();
        RunHooks(FramePhase::PhysicsStep);
        _clock.inPhysicsStep = false;
        _clock.physicsAccumulator -= _clock.fixedStep;
        ++steps;
    }
    // What is beyond the catch-up limit is dropped, not carried into later frames.
    if (_clock.physicsAccumulator >= _clock.fixedStep)
        _clock.physicsAccumulator = std::fmod(_clock.physicsAccumulator, _clock.fixedStep);
    // The tolerance in the loop can run a step a hair early, which leaves a tiny negative
    // remainder.
    if (_clock.physicsAccumulator < 0.0) _clock.physicsAccumulator = 0.0;

    RunHooks(FramePhase::Input);
    _lifecycle.Update();
    _timers.Run(_clock.now);
    _routines.Run(_clock.frame, _clock.now);
    RunHooks(FramePhase::Tweens);
    _lifecycle.LateUpdate();
    RunHooks(FramePhase::View);
    EndOfFrame();
}

void Runtime::Run(int frames, double unscaledDelta) {
    for (int i = 0; i < frames; ++i)
        Step(unscaledDelta);
}

// At timeScale 1, 0.05 seconds in frames of 0.02 takes three frames, ending at 0.06. A timeScale
// of zero ends the loop, as game time would no longer advance.
void Runtime::RunFor(double seconds, double unscaledDelta) {
    double end = _clock.now + seconds;
    do {
        Step(unscaledDelta);
    } while (_clock.now + 1e-9 < end && _clock.timeScale > 0.0);
}

void Runtime::QueueDestroy(Object& object) {
    _destroyQueue.emplace_back(&object);
}

// Lifecycle teardown runs while the object is still in its tree; only then is ownership taken away
// and the memory freed.
void Runtime::DestroyNow(Object& object) {
    if (auto* sceneObject = dynamic_cast<SceneObject*>(&object)) {
        _lifecycle.Destroy(*sceneObject);
        std::unique_ptr<SceneObject> owned = sceneObject->DetachFromOwner();
        // owned goes out of scope here: the object, its components and children are freed.
    } else if (auto* component = dynamic_cast<Component*>(&object)) {
        // SceneObject keeps a raw pointer to its transform and uses it without a null check, so
        // the transform must live as long as the object.
        if (dynamic_cast<Transform*>(component)) {
            Log::Warning("Destroy: a transform cannot be destroyed apart from its object ('" +
                         component->Name() + "').");
            return;
        }
        _lifecycle.Destroy(*component);
        if (component->IsAttached()) component->GetSceneObject().RemoveComponent(component);
    }
}

void Runtime::EndOfFrame() {
    RunHooks(FramePhase::EndOfFrame);
    // Destruction steps may destroy more; those go in the same pass.
    for (size_t i = 0; i < _destroyQueue.size(); ++i) {
        // Indexed because DestroyNow may grow the queue and reallocate it. A child already freed
        // with its parent resolves to null here and is skipped.
        if (Object* object = _destroyQueue[i].Get()) DestroyNow(*object);
    }
    _destroyQueue.clear();
    _lifecycle.Compact();

    if (_hasPendingScene) {
        // The request is taken out before building, so a LoadScene made while the new scene is
        // built or activated is kept for the next end of frame. A null result leaves the current
        // scene running.
        _hasPendingScene = false;
        std::string name = std::move(_pendingScene);
        std::unique_ptr<Scene> next = _sceneBuilder ? _sceneBuilder(name) : nullptr;
        if (!_sceneBuilder) Log::Error("LoadScene: no scene source is set up; cannot load '" + name + "'.");
        if (next) ReplaceScene(std::move(next));
    }
}

void Runtime::LoadScene(const std::string& name) {
    InputRecorder::SceneRequest(name);
    if (!_firstLoadDone) {
        // Set before the hooks run, so a LoadScene call inside a hook does not start them again.
        // The name passed to this outer call then overwrites the hook's request; in general the
        // last request in a frame wins.
        _firstLoadDone = true;
        RunStartupHooks(StartupPhase::BeforeFirstSceneLoad);
        _pendingScene = name;
        _hasPendingScene = true;
        _afterFirstLoadPending = true;
        return;
    }
    _pendingScene = name;
    _hasPendingScene = true;
}

void Runtime::UnloadScene() {
    if (!_scene) return;
    std::vector<SceneObject*> roots;
    for (const auto& root : _scene->_roots)
        roots.push_back(root.get());
    // Every object is disabled first, then every object destroyed.
    for (SceneObject* root : roots)
        _lifecycle.DisableAll(*root);
    for (SceneObject* root : roots)
        _lifecycle.Destroy(*root);
    // Cleared before the roots are freed, so IsInRunningScene is false while their destructors
    // run.
    _scene->_running = false;
    _scene->_roots.clear();
    _lifecycle.Compact();
}

void Runtime::ReplaceScene(std::unique_ptr<Scene> scene) {
    UnloadScene();
    InstallScene(std::move(scene));
}

// Scene pointers and active flags are settled for all roots before the single Activate call, so
// activation code can already look across the whole scene.
void Runtime::InstallScene(std::unique_ptr<Scene> scene) {
    _scene = std::move(scene);
    _scene->_running = true;
    std::vector<SceneObject*> roots;
    for (const auto& root : _scene->_roots) {
        root->SetSceneRecursive(_scene.get());
        root->RefreshActiveInHierarchy(true);
        roots.push_back(root.get());
    }
    _lifecycle.Activate(roots);
    SceneLoaded.Raise(_scene->Name());
    // Stays set when the first requested scene could not be built, so these hooks wait for the
    // first scene that is installed.
    if (_afterFirstLoadPending) {
        _afterFirstLoadPending = false;
        RunStartupHooks(StartupPhase::AfterFirstSceneLoad);
    }
}

} // namespace Engine
