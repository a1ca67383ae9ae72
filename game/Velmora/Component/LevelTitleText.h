#pragma once
// A label that names the level: the stored level number in format ("Level {0}" reads "Level 7")
// and, when the scene gives one, the room's name after a dash. Written each time it is shown.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace Velmora::Component {

class LevelTitleText : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<LevelTitleText>& type);

    /// The label; the text on this object when not set.
    Engine::Ref<Engine::Text> text;
    std::string format = "Level {0}";
    std::string roomName;

    /// The title for a level number.
    std::string Title(int level) const;

protected:
    void OnEnable() override;
};

} // namespace Velmora::Component
