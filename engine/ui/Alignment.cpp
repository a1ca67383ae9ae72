/*
 * Maps an alignment to the fractions used to place content in free room, and registers the
 * authored names of the values.
 */
#include "engine/ui/Alignment.h"

#include "engine/data/EnumInfo.h"

namespace Engine {

namespace {
EnumRegistration<Alignment> names({
    {"UpperLeft", Alignment::UpperLeft},
    {"UpperCenter", Alignment::UpperCenter},
    {"UpperRight", Alignment::UpperRight},
    {"MiddleLeft", Alignment::MiddleLeft},
    {"MiddleCenter", Alignment::MiddleCenter},
    {"MiddleRight", Alignment::MiddleRight},
    {"LowerLeft", Alignment::LowerLeft},
    {"LowerCenter", Alignment::LowerCenter},
    {"LowerRight", Alignment::LowerRight},
});
} // namespace

Vector2 AlignmentFraction(Alignment alignment) {
    // The arithmetic relies on the enum's order, rows of three from the top: MiddleRight is 5, so
    // column 2 gives x 1 and row 1 gives y 0.5.
    int index = static_cast<int>(alignment);
    // Values outside the enum (a cast number) fall back to the upper left.
    if (index < 0 || index > static_cast<int>(Alignment::LowerRight)) index = 0;
    float column = static_cast<float>(index % 3) * 0.5f;
    float row = 1.0f - static_cast<float>(index / 3) * 0.5f;
    return {column, row};
}

} // namespace Engine
