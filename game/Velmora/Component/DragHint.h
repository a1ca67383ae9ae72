#pragma once
// A hint on the painting screen ("Drag to spray") that shows until the player's first drag on the
// general drag area, then hides for the rest of the run: later passes and levels do not show it.
#include "engine/core/Component.h"

namespace Velmora::Component {

class DragHint : public Engine::Component {
public:
    /// Whether this run's first drag has happened; cleared before the run's first scene loads.
    static bool Dismissed() { return _dismissed; }
    static void ResetForRun() { _dismissed = false; }

protected:
    void OnEnable() override;
    void OnUpdate() override;

private:
    static bool _dismissed;
};

} // namespace Velmora::Component
