#pragma once
// Two one-time hint panels. Each is shown at most once per player (remembered in the stored
// settings "_tutor1" and "_tutor2") and every ShowTutor hides both hints again 5 s later.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/time/Routine.h"

class Tutorial : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> _tutor1;
    Engine::Ref<Engine::SceneObject> _tutor2;

    static void Describe(Engine::TypeBuilder<Tutorial>& type);

    void FalseTutor();
    /// Shows hint x (1 or 2) if it was never shown; in every case hides both hints 5 s later.
    void ShowTutor(int x);
    /// Frame-stepped: hides both hints after 5 s of game time. Earlier ones are not stopped.
    Engine::Routine Wait();

protected:
    void OnStart() override;
};
