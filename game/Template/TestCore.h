#pragma once
// A debug control: pressing on its scene object wins, loses or restarts the level.
#include "Template/TypeButton.h"

#include "engine/core/Component.h"
#include "engine/ui/IPointerDownHandler.h"

class TestCore : public Engine::Component, public Engine::IPointerDownHandler {
public:
    ::TypeButton TypeButton = ::TypeButton::Lose;

    static void Describe(Engine::TypeBuilder<TestCore>& type);
    void OnPointerDown(Engine::PointerEventData& eventData) override;
};
