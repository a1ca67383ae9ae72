/*
 * Picks the level's budget at random from the configured list and leaves it in a static slot, so
 * that later reads of ProvidedBudget give the same number without a new draw. Each call of
 * GetBudget overwrites the slot.
 */
#include "Velmora/Systems/BudgetProvider.h"

#include "Velmora/Model/MiscConfigDataSO.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

namespace Velmora::Systems {

int BudgetProvider::_providedBudget = 0;

namespace {
// Constructing this file-level object registers the reset during static initialisation, so no
// other code has to call it.
struct StartupHook {
    StartupHook() {
        Engine::Runtime::AddStartupHook(Engine::StartupPhase::BeforeFirstSceneLoad,
                                        &BudgetProvider::ResetProvidedBudget);
    }
} startupHook;
} // namespace

void BudgetProvider::ResetProvidedBudget() {
    _providedBudget = 0;
}

int BudgetProvider::GetBudget() {
    const auto* config = Model::ConfigDataSO<Model::MiscConfigData>::Instance();
    if (!config || config->Data().budgets.empty()) {
        Engine::Log::Warning(Engine::DottedTypeName(typeid(BudgetProvider)) +
                             ": There is no budget to draw from; the budget is 0.");
        _providedBudget = 0;
        return 0;
    }
    const std::vector<int>& budgets = config->Data().budgets;
    // The index relies on Range leaving out its upper bound: three budgets give Range(0, 3) and an
    // index of 0, 1 or 2.
    _providedBudget =
        budgets[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(budgets.size())))];
    return _providedBudget;
}

} // namespace Velmora::Systems
