/*
 * Registers the leaderboard row as a record, with its widget references reachable by their
 * registered names.
 */
#include "Template/StatisticsUi.h"

#include "engine/core/TypeInfo.h"

namespace {
Engine::RecordRegistration<StatisticsUi> registration;
}

void StatisticsUi::Describe(Engine::TypeBuilder<StatisticsUi>& type) {
    type.Field("Zone", &StatisticsUi::Zone)
        .Field("Name", &StatisticsUi::Name)
        .Field("Power", &StatisticsUi::Power);
}
