/*
 * Ranks the authored entries by power and writes them into the rows, once at start and again
 * whenever the summed frame time reaches the period. The ranking is rebuilt on every refresh, so
 * changed entries show at the next one.
 */
#include "Template/LeaderBoard.h"

#include "engine/core/TypeInfo.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace {
Engine::TypeRegistration<LeaderBoard, Engine::Component> registration;
}

void LeaderBoard::Describe(Engine::TypeBuilder<LeaderBoard>& type) {
    type.Field("_timeUpdate", &LeaderBoard::_timeUpdate)
        .Field("ListUiZone", &LeaderBoard::ListUiZone)
        .Field("_listUiLead", &LeaderBoard::_listUiLead)
        .Method("UpdateLeaderBoard", &LeaderBoard::UpdateLeaderBoard);
}

void LeaderBoard::OnStart() {
    UpdateLeaderBoard();
}

void LeaderBoard::OnUpdate() {
    float t = _timerUpdate + Engine::Time::DeltaTime();
    if (t < _timeUpdate) {
        // With a period of 1, a timer at 0.98 and a frame of 0.05 make 1.03: the board refreshes
        // and the extra 0.03 is dropped.
        _timerUpdate = t;
    } else {
        _timerUpdate = 0.0f;
        UpdateLeaderBoard();
    }
}

void LeaderBoard::UpdateLeaderBoard() {
    // Sorting pointers leaves _listUiLead in its authored order, which the stable sort needs for
    // ties.
    std::vector<const StatisticsChar*> ranked;
    ranked.reserve(_listUiLead.size());
    for (const StatisticsChar& entry : _listUiLead)
        ranked.push_back(&entry);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const StatisticsChar* a, const StatisticsChar* b) { return a->Power > b->Power; });

    for (size_t row = 0; row < ListUiZone.size(); ++row) {
        const StatisticsUi& ui = ListUiZone[row];
        const bool hasEntry = row < ranked.size();
        if (ui.Zone) ui.Zone->SetActive(hasEntry);
        if (!hasEntry) continue;
        if (ui.Name) ui.Name->text = ranked[row]->Name;
        if (ui.Power) ui.Power->text = std::to_string(ranked[row]->Power);
    }
}
