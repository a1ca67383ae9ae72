#pragma once
// One line on a result panel that says why: "4 of 6 parts fixed: the customer wanted at least 5",
// from the level's shop, written each time the panel is shown. In a level without the chair
// screens it stays empty.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace Velmora::Presenter::GUI {

class ResultReason : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<ResultReason>& type);

    /// The label; the text on this object when not set.
    Engine::Ref<Engine::Text> text;

protected:
    void OnEnable() override;
};

} // namespace Velmora::Presenter::GUI
