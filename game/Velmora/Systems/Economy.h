#pragma once
// The player's money within a level: one shared wallet, in memory only. A start-up hook replaces
// it with a fresh one once per run, after the first scene has loaded.
#include "engine/core/Event.h"

#include <memory>

namespace Velmora::Systems {

class Economy {
public:
    /// The shared wallet, created on first use.
    static Economy& Instance();
    static void SetInstance(std::unique_ptr<Economy> economy);

    int Balance() const { return _balance; }
    /// Sets the balance; raises nothing.
    void SetBalance(int amount);
    /// Adds amount (negative to spend), clamped to [0, 2147483647], and raises BalanceUpdated.
    void ApplyChangeToBalance(int amount);

    Engine::Event<int> BalanceUpdated;

    /// The start-up hook.
    static void OnRuntimeMethodLoad();

private:
    static std::unique_ptr<Economy> _instance;
    int _balance = 0;
};

} // namespace Velmora::Systems
