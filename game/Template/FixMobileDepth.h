#pragma once
// Makes the camera on its object render a depth texture, keeping whatever else it renders.
#include "engine/core/Component.h"

class FixMobileDepth : public Engine::Component {
protected:
    void OnCreate() override;
};
