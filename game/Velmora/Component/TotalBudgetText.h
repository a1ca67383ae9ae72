#pragma once
// The shop's budget label: shows a text followed by the dollar sign ("120$").
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace Velmora::Component {

class TotalBudgetText : public Engine::Component {
public:
    void SetText(const std::string& text);
    /// The label on this object.
    Engine::Text* Label() const { return _text.Get(); }

protected:
    void OnCreate() override;

private:
    Engine::Ref<Engine::Text> _text;
    static constexpr char _dollarSign = '$';
};

} // namespace Velmora::Component
