/*
 * Registers the leaderboard entry as a record, so that its fields can be reached by their
 * registered names.
 */
#include "Template/StatisticsChar.h"

#include "engine/core/TypeInfo.h"

namespace {
Engine::RecordRegistration<StatisticsChar> registration;
}

void StatisticsChar::Describe(Engine::TypeBuilder<StatisticsChar>& type) {
    type.Field("Name", &StatisticsChar::Name)
        .Field("Power", &StatisticsChar::Power)
        .Field("Sprite", &StatisticsChar::Sprite);
}
