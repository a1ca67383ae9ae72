/*
 * Picks one palette by the name of the scene's room and writes its colours into the marked images.
 * OnStart does this once; a later change of room or palettes shows only after another call to
 * Apply.
 */
#include "Velmora/Component/RoomPalette.h"

#include "Velmora/Component/PaletteRole.h"
#include "Velmora/Component/RoomName.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"

namespace Velmora::Component {

namespace {
Engine::RecordRegistration<RoomColours> colours;
Engine::TypeRegistration<RoomPalette, Engine::Component> registration;
} // namespace

void RoomColours::Describe(Engine::TypeBuilder<RoomColours>& type) {
    type.Field("room", &RoomColours::room)
        .Field("header", &RoomColours::header)
        .Field("panel", &RoomColours::panel)
        .Field("light", &RoomColours::light);
}

void RoomPalette::Describe(Engine::TypeBuilder<RoomPalette>& type) {
    type.Field("palettes", &RoomPalette::palettes);
}

// The match is exact and the first entry wins when two share a room. Returns a copy, so the
// built-in defaults can be handed out when the list is empty.
RoomColours RoomPalette::For(const std::string& room) const {
    for (const RoomColours& palette : palettes) {
        if (palette.room == room) return palette;
    }
    return palettes.empty() ? RoomColours{} : palettes.front();
}

int RoomPalette::Apply() {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    if (!runtime) return 0;
    Engine::Scene& scene = runtime->ActiveScene();
    const RoomName* name = scene.FindFirst<RoomName>();
    // A scene without a RoomName looks up the empty string, which normally ends at the first
    // palette.
    RoomColours palette = For(name ? name->displayName : std::string());
    int coloured = 0;
    for (PaletteRole* role : scene.FindAll<PaletteRole>(true)) {
        auto* image = role->GetComponent<Engine::Image>();
        // A role on an object without an image is skipped and not counted.
        if (!image) continue;
        image->color = role->slot == PaletteSlot::Header  ? palette.header
                       : role->slot == PaletteSlot::Light ? palette.light
                                                          : palette.panel;
        ++coloured;
    }
    return coloured;
}

void RoomPalette::OnStart() { Apply(); }

} // namespace Velmora::Component
