#pragma once
// One palette per room: when the level starts, every image marked with a PaletteRole takes its
// slot's colour from the palette of the scene's room (matched by its RoomName), else from the
// first palette. The alpha of each slot is the palette's own, so panels stay as opaque as the
// palette says whatever the element was authored with.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

#include <string>
#include <vector>

namespace Velmora::Component {

struct RoomColours {
    /// The RoomName's displayName this palette is for.
    std::string room;
    Engine::Color header{0.45f, 0.28f, 0.15f, 1.0f};
    Engine::Color panel{0.1f, 0.12f, 0.2f, 1.0f};
    Engine::Color light{0.96f, 0.93f, 0.87f, 1.0f};

    static void Describe(Engine::TypeBuilder<RoomColours>& type);
};

class RoomPalette : public Engine::Component {
public:
    std::vector<RoomColours> palettes;

    static void Describe(Engine::TypeBuilder<RoomPalette>& type);

    /// The palette for a room's name: its own, else the first, else the defaults.
    RoomColours For(const std::string& room) const;
    /// Colours every marked image of the running scene, shown or not; how many it coloured.
    int Apply();

protected:
    void OnStart() override;
};

} // namespace Velmora::Component
