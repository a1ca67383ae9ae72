#pragma once
// The shop of the shopping stage: the budget label, the group tabs, one list of details per
// group, a buy button and a next-stage button. Picking a row previews its detail on the chair;
// buying closes the row's group for the rest of the level and moves on to the open groups. It
// runs its creation, enabling and start steps after the ordinary components (order 1), when the
// tab strip has collected its tabs.
#include "Velmora/Presenter/GUI/AGUIPresenter.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Velmora::Component {
class TotalBudgetText;
}

namespace Velmora::Presenter::GUI {

class DetailGroupsList;
class DetailListItem;
class DetailsGroupItem;
class DetailsList;

class CustomizationGUIPresenter : public AGUIPresenter {
public:
    Engine::Ref<Velmora::Component::TotalBudgetText> totalBudget;
    /// Its first child carries the button's label.
    Engine::Ref<Engine::Button> buyButton;
    Engine::Ref<DetailGroupsList> groupList;
    /// Played once per purchase.
    Engine::Ref<Engine::ParticleSystem> vfxMoney;

    Engine::Event<Detail*> DetailSelected;
    Engine::Event<> NextStage;
    /// The buy button was pressed with a row picked; carries the row's price.
    Engine::Event<int> BuyButtonPressed;

    /// The tab selected before the screen's first frame.
    Engine::Ref<DetailsGroupItem> initActiveGroupItem;

    static void Describe(Engine::TypeBuilder<CustomizationGUIPresenter>& type);

    /// The cheapest row over the lists still available; 2147483647 when none is.
    int MinItemPrice() const;
    /// Shows the wallet's balance in the budget label.
    void UpdateTotalBudget();
    /// Makes one row per detail and hands every list the rows of its group.
    void FillList(const std::vector<Engine::Ref<Detail>>& details);
    /// The next-stage button's click handler, bound in the scene.
    void OnNextStageButtonPressed();
    /// Blinks the budget label red and shakes it.
    void NotEnoughMoneyNotification();
    /// Fewer than two tabs are still enabled: the player bought in every group but at most one.
    bool AllGroupsExceptPillowsDisabled() const;

    /// The row picked last, until it is bought or the tab changes.
    DetailListItem* SelectedDetailItem() const;
    /// The tab selected last; none between a purchase and the next tab click.
    DetailsGroupItem* ActiveGroupItem() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void OnDetailSelected(DetailListItem* item);
    void OnBuyButtonClicked();
    void OnGroupItemClicked(DetailsGroupItem* item);
    void EnsureActiveDetailIsPurchased();
    void OnBalanceUpdated(int balance);
    void SetBuyButtonLabel(const std::string& label);
    void RefreshBuyButton();

    std::vector<Engine::Ref<DetailsList>> _detailsLists;
    Engine::Ref<DetailListItem> _selectedDetailItem;
    Engine::Ref<Engine::Text> _buyButtonText;
    Engine::Ref<Engine::Image> _buyButtonImage;
    Engine::Color _buyButtonColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr char _dollarSign = '$';
    static constexpr const char* _buyWord = "Buy";
    Engine::Ref<DetailsGroupItem> _activeGroupItem;

    Engine::Subscription _buyListener;
    Engine::Subscription _balanceSubscription;
};

} // namespace Velmora::Presenter::GUI
