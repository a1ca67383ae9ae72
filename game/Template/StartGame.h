#pragma once
// The boot scene's component: initialises analytics and the social layer, then loads the level.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LevelLoader;

class StartGame : public Engine::Component {
public:
    Engine::Ref<::LevelLoader> LevelLoader;

    static void Describe(Engine::TypeBuilder<StartGame>& type);

protected:
    void OnCreate() override;

private:
    static void OnVisibilityChanged(bool isGameShown);
};
