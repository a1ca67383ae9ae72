#pragma once
// Praise pop-ups: ShoveWow shows one, picked at random from the small or the big list or the fixed
// one, for TimeWaitWow seconds. One is shown at a time: a new call hides the current one and
// restarts the timing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/time/Routine.h"

#include <string>
#include <vector>

class Wow : public Engine::Component {
public:
    /// The pop-up shown last, or being shown.
    Engine::Ref<Engine::SceneObject> CurWow;
    /// Seconds of game time a pop-up stays visible.
    float TimeWaitWow = 0.0f;
    std::vector<Engine::Ref<Engine::SceneObject>> ListSmallWow;
    std::vector<Engine::Ref<Engine::SceneObject>> ListBigWow;
    Engine::Ref<Engine::SceneObject> ObjWow;

    static void Describe(Engine::TypeBuilder<Wow>& type);

    /// "small", "big" or "obj" (exact texts); any other text shows the current pop-up again.
    void ShoveWow(std::string type);
    /// Frame-stepped: shows CurWow, waits TimeWaitWow, hides whatever CurWow is then.
    Engine::Routine Shove();

private:
    bool PickFrom(const std::vector<Engine::Ref<Engine::SceneObject>>& list, const char* listName);
};
