#pragma once
// A leaderboard: authored entries shown in authored rows, strongest first, refreshed before the
// first frame and each time the refresh timer wraps (every _timeUpdate seconds of game time).
#include "Template/StatisticsChar.h"
#include "Template/StatisticsUi.h"

#include "engine/core/Component.h"

#include <vector>

class LeaderBoard : public Engine::Component {
public:
    /// Seconds between refreshes.
    float _timeUpdate = 0.0f;
    /// Seconds since the timer last wrapped.
    float _timerUpdate = 0.0f;
    std::vector<StatisticsUi> ListUiZone;
    std::vector<StatisticsChar> _listUiLead;

    static void Describe(Engine::TypeBuilder<LeaderBoard>& type);

    /// Fills the rows with the entries by falling power (ties keep their authored order); rows
    /// without an entry are hidden, entries without a row are left out.
    void UpdateLeaderBoard();

protected:
    void OnStart() override;
    void OnUpdate() override;
};
