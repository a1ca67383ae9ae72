#pragma once
// Marks a screen element that takes its colour from the room's palette (RoomPalette): the level
// header, a dark panel behind light text, or a light panel behind dark text and swatches.
#include "engine/core/Component.h"

namespace Velmora::Component {

enum class PaletteSlot { Header, Panel, Light };

class PaletteRole : public Engine::Component {
public:
    /// Authored: "slot" (Header, Panel or Light).
    PaletteSlot slot = PaletteSlot::Panel;

    static void Describe(Engine::TypeBuilder<PaletteRole>& type);
};

} // namespace Velmora::Component
