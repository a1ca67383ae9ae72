#pragma once
// Draws the level's budget from the budgets of the miscellaneous configuration and keeps it for
// the stages. The slot is reset to 0 once per run, before the first scene loads.
namespace Velmora::Systems {

class BudgetProvider {
public:
    BudgetProvider() = delete;

    /// The budget of the current level.
    static int ProvidedBudget() { return _providedBudget; }

    /// Keeps a uniformly drawn element of the budget list in ProvidedBudget and returns it. An
    /// empty list (or no configuration) logs an error and gives 0.
    static int GetBudget();

    /// Sets ProvidedBudget to 0 (the start-up hook).
    static void ResetProvidedBudget();

private:
    static int _providedBudget;
};

} // namespace Velmora::Systems
