#pragma once
// The runtime owns the running scene and drives the frame. One frame, in this order:
//   pending starts; physics steps (fixed step, at most maxCatchUp of game time per frame);
//   input; OnUpdate; timers; routines; tweens; OnLateUpdate; view;
//   end of frame (deferred destruction, then a requested scene load).
// There is one runtime at a time; Runtime::Current() is it.
#include "engine/core/Event.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Ref.h"
#include "engine/time/Clock.h"
#include "engine/time/RoutineRunner.h"
#include "engine/time/TimerQueue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Scene;
class SceneObject;

/// Where frame systems of other modules plug in.
enum class FramePhase { FrameStart, PhysicsStep, Input, Tweens, View, EndOfFrame };

/// Builds a scene by name without running it; null (after logging why) when it cannot.
using SceneBuilder = std::function<std::unique_ptr<Scene>(const std::string& name)>;

enum class StartupPhase { BeforeFirstSceneLoad, AfterFirstSceneLoad };

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current() { return _current; }

    /// Runs one frame whose real length is unscaledDelta seconds.
    void Step(double unscaledDelta);
    /// True while Step runs: input reported now comes from the game's own code, not a platform.
    bool InFrame() const { return _inFrame; }
    /// While a run is recorded or replayed (each holds a use), work the engine leaves to other
    /// threads is finished by the next frame, so the run depends on its input and time steps only.
    static void HoldReproducible(bool hold);
    static bool IsReproducible() { return _reproducibleHolds > 0; }
    /// Runs frames of the same length.
    void Run(int frames, double unscaledDelta);
    /// Runs frames until this much game time has passed (at least one frame).
    void RunFor(double seconds, double unscaledDelta);

    Scene& ActiveScene() { return *_scene; }
    const std::string& ActiveSceneName() const;
    /// Loads the named scene at the end of this frame. An unknown name is a logged error and the
    /// current scene stays.
    void LoadScene(const std::string& name);
    /// Replaces the running scene now with one built elsewhere (tests, the scene loader).
    void ReplaceScene(std::unique_ptr<Scene> scene);
    void SetSceneBuilder(SceneBuilder builder) { _sceneBuilder = std::move(builder); }
    /// Raised with the scene's name once a loaded scene has run its creation steps.
    Event<std::string> SceneLoaded;

    /// Hooks that run once per runtime: before its first scene load and after it (after the
    /// scene's creation steps, before its first frame). Register before the first load.
    static void AddStartupHook(StartupPhase phase, std::function<void()> hook);

    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    void QueueDestroy(Object& object);

    Clock& GetClock() { return _clock; }
    Lifecycle& GetLifecycle() { return _lifecycle; }
    TimerQueue& Timers() { return _timers; }
    RoutineRunner& Routines() { return _routines; }

private:
    void RunHooks(FramePhase phase);
    void EndOfFrame();
    void DestroyNow(Object& object);
    void UnloadScene();
    void InstallScene(std::unique_ptr<Scene> scene);
    void RunStartupHooks(StartupPhase phase);

    static Runtime* _current;
    static int _reproducibleHolds;

    Clock _clock;
    Lifecycle _lifecycle;
    TimerQueue _timers;
    RoutineRunner _routines;
    std::unique_ptr<Scene> _scene;
    SceneBuilder _sceneBuilder;
    std::string _pendingScene;
    bool _hasPendingScene = false;
    bool _inFrame = false;
    bool _firstLoadDone = false;
    bool _afterFirstLoadPending = false;
    std::vector<Ref<Object>> _destroyQueue;
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> run;
    };
    std::vector<Hook> _hooks;
    int _nextHookId = 1;
};

} // namespace Engine
