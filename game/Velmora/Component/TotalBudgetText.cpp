#include "Velmora/Component/TotalBudgetText.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Component {

namespace {
Engine::TypeRegistration<TotalBudgetText, Engine::Component> registration;
}

void TotalBudgetText::OnCreate() {
    // The label is a required companion: an object authored without one gets one.
    _text = GetComponent<Engine::Text>();
    if (!_text) _text = GetSceneObject().AddComponent<Engine::Text>();
}

void TotalBudgetText::SetText(const std::string& text) {
    if (Engine::Text* label = _text.Get()) label->text = text + _dollarSign;
}

} // namespace Velmora::Component
