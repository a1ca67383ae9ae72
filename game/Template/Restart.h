#pragma once
// Actions for authored buttons: reload the active scene, or wipe every stored setting and reload.
#include "engine/core/Component.h"

class Restart : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<Restart>& type);
    void RestartScene();
    void ClearPrefs();
};
