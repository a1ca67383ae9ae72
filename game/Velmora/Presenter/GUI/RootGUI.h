#pragma once
// The screen switcher of a level: holds the four stage screens, shows exactly the one of the
// current stage, and gathers their outward events into DetailSelected and StageCompleted.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <array>
#include <vector>

namespace Velmora::Presenter {
class Detail;
}

namespace Velmora::Presenter::GUI {

class AGUIPresenter;
class CustomizationGUIPresenter;
class FinalGUIPresenter;
class OrderReceivingGUIPresenter;
class PaintingGUIPresenter;

class RootGUI : public Engine::Component {
public:
    /// The stage a screen stands for.
    enum class GUI { None = 0, OrderReceiving = 1, Shopping = 2, Painting = 3, Final = 4 };

    Engine::Ref<OrderReceivingGUIPresenter> OrderReceivingPresenter;
    Engine::Ref<CustomizationGUIPresenter> ShoppingPresenter;
    Engine::Ref<PaintingGUIPresenter> PaintingPresenter;
    Engine::Ref<FinalGUIPresenter> FinalPresenter;

    Engine::Event<Detail*> DetailSelected;
    Engine::Event<> StageCompleted;

    static void Describe(Engine::TypeBuilder<RootGUI>& type);

    /// Shows the screen whose GUI is gui and hides the others; GUI::None hides all four.
    void SwitchTo(GUI gui);
    /// Hands the chair's details to the shop, which makes its list items from them.
    void FillDetailsList(const std::vector<Engine::Ref<Detail>>& details);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnShopDetailSelected(Detail* detail);
    void OnScreenCompleted();

    // Order receiving, shopping, painting, final; unset references stay empty.
    std::array<Engine::Ref<AGUIPresenter>, 4> _presenters;
};

} // namespace Velmora::Presenter::GUI
