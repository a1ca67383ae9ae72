#pragma once
// Passes one bool parameter from an animator to another every frame, so a model below a character
// can play its own walk and idle poses from the parameter the character's logic sets on its own
// animator (whose poses would move the character's transform itself).
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

class AnimatorBoolRelay : public Engine::Component {
public:
    Engine::Ref<Engine::Animator> source;
    Engine::Ref<Engine::Animator> target;
    std::string parameter = "IsRun";

    static void Describe(Engine::TypeBuilder<AnimatorBoolRelay>& type);

protected:
    void OnUpdate() override;
};
