#pragma once
// The script of the framework's demo level. Once the level has started it drives the HUD from the
// character's walk away from its start: the line bar and the stage bar by the distance walked (a
// third of pathLength per stage), and one gauge per stage (the arrow shows the stick's deflection,
// the simple gauge the progress through stage 2, the losing gauge how much of stage 3 is left
// before the edge). It shows the first hint at the start and the second one in stage 3, and
// praises every stage completed. It stops when the level is lost or won, which it sounds ("win",
// "lose"), and a hero dropping off the edge sounds "fall" as the drop begins.
#include "Template/InGameUI.h"
#include "Template/Tutorial.h"
#include "Template/Wow.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

#include <cstdint>

class FrameworkDemoLevel : public Engine::Component {
public:
    Engine::Ref<InGameUI> hud;
    Engine::Ref<Tutorial> tutorial;
    Engine::Ref<Wow> wow;
    Engine::Ref<Engine::Transform> character;
    /// World units from the start to the edge.
    float pathLength = 9.0f;
    /// Seconds of game time between gauge refreshes.
    float gaugePeriod = 0.25f;
    /// How far below its start the hero is falling, in world units.
    float fallDrop = 0.3f;

    static void Describe(Engine::TypeBuilder<FrameworkDemoLevel>& type);

    /// 1 to 3 once started, 0 before.
    int Stage() const { return _stage; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Begin();
    void Track();
    void EnterStage(int stage);
    void RefreshGauge(float walked);

    bool _running = false;
    bool _begun = false;
    bool _finished = false;
    bool _fell = false;
    int _stage = 0;
    int64_t _startFrame = 0;
    float _gaugeTimer = 0.0f;
    Engine::Vector3 _start{0.0f};
};
