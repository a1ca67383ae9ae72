#pragma once
// The customer of a level: holds the chair out while ordering, shows its budget, sits in the
// finished chair and plays its reaction to it.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

#include <string_view>

namespace Velmora::Presenter {

class CustomerPresenter : public Engine::Component {
public:
    static constexpr std::string_view winStateName = "Win";
    static constexpr std::string_view loseStateName = "Fail";

    /// Authored: where a held item is attached (between the hands).
    Engine::Ref<Engine::Transform> holdingMountPoint;
    /// Authored: plays the reactions.
    Engine::Ref<Engine::Animator> animator;
    /// Authored: shows the budget.
    Engine::Ref<Engine::Text> budgetText;

    static void Describe(Engine::TypeBuilder<CustomerPresenter>& type);

    /// Puts item into the hands: a child of the mount (its world scale kept) with zero local
    /// position and rotation.
    void SetHoldingItem(Engine::Transform* item);
    /// Makes the customer a child of point with zero local position and rotation.
    void FixToPint(Engine::Transform* point);
    /// The first child of the mount; null, after a warning, when the hands are empty.
    Engine::Transform* GetHoldingItem() const;
    void OnWin();
    void OnLose();
    /// A copy of this customer at the root of the running scene.
    CustomerPresenter* Clone() const;
    /// Shows "<amount> $".
    void SetBudgetAmount(int amount);

    /// The budget last shown.
    int BudgetAmount() const { return _budgetAmount; }

protected:
    /// Gives the customer its motion (walking in, holding, sitting, reacting) when the template
    /// does not carry one already.
    void OnCreate() override;

private:
    void Play(std::string_view state);

    int _budgetAmount = 0;
};

} // namespace Velmora::Presenter
