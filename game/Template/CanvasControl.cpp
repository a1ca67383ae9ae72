/*
 * Keeps at most one of four panels on screen by reacting to the level manager's events. Each
 * switch first hides all four and then shows the one wanted, so no handler needs to know which
 * panel was up before. The menu panel appears at start even without a manager, while the later
 * switches depend on the subscriptions made in OnStart. Button actions run the other way, from
 * this component to the manager, and the panels change only when the manager raises the matching
 * event.
 */
#include "Template/CanvasControl.h"

#include "Template/LevelManager.h"

#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"

Engine::Ref<CanvasControl> CanvasControl::Instance;

namespace {
Engine::TypeRegistration<CanvasControl, Engine::Component> registration;
}

void CanvasControl::Describe(Engine::TypeBuilder<CanvasControl>& type) {
    type.Field("_panelMenu", &CanvasControl::_panelMenu)
        .Field("_panelInGame", &CanvasControl::_panelInGame)
        .Field("_panelWin", &CanvasControl::_panelWin)
        .Field("_panelLost", &CanvasControl::_panelLost)
        .Method("LevelStart", &CanvasControl::LevelStart)
        .Method("LoadNextLevel", &CanvasControl::LoadNextLevel)
        .Method("FalsePanels", &CanvasControl::FalsePanels);
}

void CanvasControl::OnCreate() {
    // A later instance leaves this reference alone but still runs OnStart and switches its own
    // panels.
    if (!Instance) Instance = this;
}

// An unassigned panel is skipped, so a scene may leave out any of the four.
void CanvasControl::Show(const Engine::Ref<Engine::SceneObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

void CanvasControl::OnStart() {
    FalsePanels();
    Show(_panelMenu, true);
    LevelManager* manager = LevelManager::Instance.Get();
    if (!manager) {
        Engine::Log::Warning(
            "CanvasControl: there is no LevelManager in the scene; the panels will not follow the level.");
        return;
    }
    // Never removed: the panels and the level manager live and die with the same scene, and the
    // handlers are bound to this component, so they can never outlive it.
    manager->OnLevelStart.Subscribe(
        [this] {
            FalsePanels();
            Show(_panelInGame, true);
        },
        this);
    manager->OnLateWin.Subscribe(
        [this] {
            Engine::Log::Info("Level Win");
            FalsePanels();
            Show(_panelWin, true);
        },
        this);
    manager->OnLateLost.Subscribe(
        [this] {
            Engine::Log::Info("Level Lost");
            FalsePanels();
            Show(_panelLost, true);
        },
        this);
}

void CanvasControl::LevelStart() {
    // No panel is switched here; that is left to the OnLevelStart handler.
    if (LevelManager* manager = LevelManager::Instance.Get()) manager->LevelStart();
}

void CanvasControl::LoadNextLevel() {
    if (LevelManager* manager = LevelManager::Instance.Get()) manager->LoadNextLevel();
}

void CanvasControl::FalsePanels() {
    Show(_panelMenu, false);
    Show(_panelInGame, false);
    Show(_panelWin, false);
    Show(_panelLost, false);
}
