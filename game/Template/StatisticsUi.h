#pragma once
// One row of the leaderboard on screen.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

struct StatisticsUi {
    /// The row itself, shown while it has an entry.
    Engine::Ref<Engine::SceneObject> Zone;
    Engine::Ref<Engine::Text> Name;
    Engine::Ref<Engine::Text> Power;

    static void Describe(Engine::TypeBuilder<StatisticsUi>& type);
};
