#pragma once
// A short message that hides itself: each time its object is shown it stays for seconds of real
// time, then hides again.
#include "engine/core/Component.h"

namespace Velmora::Component {

class TimedBanner : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<TimedBanner>& type);

    float seconds = 2.5f;

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    float _elapsed = 0.0f;
};

} // namespace Velmora::Component
