#pragma once
// Switches among the four full-screen panels (menu, in game, win, lost) as the level starts and
// ends, and offers the actions that authored buttons call.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class CanvasControl : public Engine::Component {
public:
    static Engine::Ref<CanvasControl> Instance;

    Engine::Ref<Engine::SceneObject> _panelMenu;
    Engine::Ref<Engine::SceneObject> _panelInGame;
    Engine::Ref<Engine::SceneObject> _panelWin;
    Engine::Ref<Engine::SceneObject> _panelLost;

    static void Describe(Engine::TypeBuilder<CanvasControl>& type);

    void LevelStart();
    void LoadNextLevel();
    void FalsePanels();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    static void Show(const Engine::Ref<Engine::SceneObject>& panel, bool shown);
};
