/*
 * Runs the demo as a small state machine fed by level events and by the character's position.
 * OnStart only subscribes: the start event lets OnUpdate through, and a win or a loss shuts it
 * again. The first update in a later frame calls Begin, which fixes the point distances are
 * measured from, so Track must not run before it. Track turns the distance into a stage, the bars
 * and, at intervals, the current stage's gauge. Stages only move forward, even if the character
 * walks back.
 */
#include "Template/FrameworkDemoLevel.h"

#include "Template/LevelManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Mathf.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/InputAxes.h"

#include <algorithm>
#include <cmath>

namespace {
Engine::TypeRegistration<FrameworkDemoLevel, Engine::Component> registration;

// The cases of RefreshGauge are written for three stages; another count needs them changed too.
constexpr int StageCount = 3;
// The game's sounds by name (made at start-up with the others).
constexpr const char* WinSound = "win";
constexpr const char* LoseSound = "lose";
constexpr const char* FallSound = "fall";
} // namespace

void FrameworkDemoLevel::Describe(Engine::TypeBuilder<FrameworkDemoLevel>& type) {
    type.Field("hud", &FrameworkDemoLevel::hud)
        .Field("tutorial", &FrameworkDemoLevel::tutorial)
        .Field("wow", &FrameworkDemoLevel::wow)
        .Field("character", &FrameworkDemoLevel::character)
        .Field("pathLength", &FrameworkDemoLevel::pathLength)
        .Field("gaugePeriod", &FrameworkDemoLevel::gaugePeriod)
        .Field("fallDrop", &FrameworkDemoLevel::fallDrop);
}

void FrameworkDemoLevel::OnStart() {
    LevelManager* manager = LevelManager::Instance.Get();
    if (!manager) {
        Engine::Log::Warning(
            "FrameworkDemoLevel: There is no LevelManager in the scene; the demo never starts.");
        return;
    }
    manager->OnLevelStart.Subscribe(
        [this] {
            _running = true;
            _startFrame = Engine::Time::FrameCount();
        },
        this);
    manager->OnLevelLost.Subscribe(
        [this] {
            _running = false;
            Engine::Audio::Play(LoseSound);
        },
        this);
    manager->OnLevelWin.Subscribe(
        [this] {
            _running = false;
            Engine::Audio::Play(WinSound);
        },
        this);
}

void FrameworkDemoLevel::OnUpdate() {
    if (!_running) return;
    // Clearing _running limits the warning to one per level start, and returning here keeps Track
    // from dividing by a zero third.
    if (!character || pathLength <= 0.0f) {
        Engine::Log::Warning("FrameworkDemoLevel: '" + Name() +
                             "' needs a character and a pathLength above 0.");
        _running = false;
        return;
    }
    if (!_begun) {
        // The panel switcher shows the in-game panel as the level starts; its components start at
        // the next frame boundary (the hints hide themselves then), so the demo begins a frame later.
        if (Engine::Time::FrameCount() <= _startFrame) return;
        Begin();
    }
    Track();
}

void FrameworkDemoLevel::Begin() {
    _begun = true;
    _start = character->Position();
    if (hud) hud->Set();
    if (tutorial) tutorial->ShowTutor(1);
    EnterStage(1);
}

void FrameworkDemoLevel::Track() {
    const Engine::Vector3 offset = character->Position() - _start;
    // Off the edge the hero drops: heard at once, before the fall ends the level.
    if (!_fell && offset.y < -fallDrop) {
        _fell = true;
        Engine::Audio::Play(FallSound);
    }
    // Straight-line distance on the ground plane: height does not count, and walking back lowers
    // it.
    const float walked = std::min(std::hypot(offset.x, offset.z), pathLength);
    const float third = pathLength / StageCount;
    // With the default pathLength of 9 a third is 3: at 4 walked the stage is 1 + 1 = 2, and at 9
    // the sum 1 + 3 = 4 is held at 3.
    const int reached = std::min(StageCount, 1 + static_cast<int>(walked / third));
    // One stage at a time, so a jump from stage 1 to 3 within a frame still runs the entry steps
    // of stage 2.
    while (_stage < reached)
        EnterStage(_stage + 1);
    if (!_finished && walked >= pathLength) {
        _finished = true;
        if (hud) hud->SetStageBar(StageCount, true);
        if (wow) wow->ShoveWow("big");
    }
    if (hud) hud->SetLinePBar(pathLength, walked);

    _gaugeTimer += Engine::Time::DeltaTime();
    if (_gaugeTimer >= gaugePeriod) {
        _gaugeTimer = 0.0f;
        RefreshGauge(walked);
    }
}

void FrameworkDemoLevel::EnterStage(int stage) {
    // Read before _stage is overwritten: 0 means the level is just beginning, with no completed
    // stage to praise.
    const bool praise = _stage > 0;
    _stage = stage;
    _gaugeTimer = gaugePeriod; // the new stage's gauge shows at once
    if (hud) {
        hud->SetStageBar(stage, false);
        if (stage == 1) hud->FalseRadialBars("all");
    }
    if (praise && wow) wow->ShoveWow("small");
    if (stage == StageCount && tutorial) tutorial->ShowTutor(2);
}

void FrameworkDemoLevel::RefreshGauge(float walked) {
    if (!hud) return;
    const float third = pathLength / StageCount;
    switch (_stage) {
    case 1: {
        const float h = Engine::InputAxes::Get("Horizontal");
        const float v = Engine::InputAxes::Get("Vertical");
        // A full diagonal of 1 and 1 has a length of about 1.41, hence the clamp to the gauge's
        // whole of 1.
        hud->SetRadialBarArrow(1.0f, Engine::Mathf::Clamp01(std::hypot(h, v)));
        break;
    }
    case 2:
        hud->SetRadialBarSimple(third, walked - third);
        break;
    default:
        // At 7.5 of 9 walked, 1.5 of the last 3 units remain, a fill of 0.5.
        hud->SetRadialBarLosing(Engine::Mathf::Clamp01((pathLength - walked) / third));
        break;
    }
}
