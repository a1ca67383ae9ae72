#pragma once
// One entry of the leaderboard: who, how strong, and a picture.
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

#include <cstdint>
#include <string>

struct StatisticsChar {
    std::string Name;
    int32_t Power = 0;
    Engine::Ref<Engine::Sprite> Sprite;

    static void Describe(Engine::TypeBuilder<StatisticsChar>& type);
};
