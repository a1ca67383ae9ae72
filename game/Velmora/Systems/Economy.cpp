/*
 * Keeps the shared wallet and tells BalanceUpdated listeners the new balance after each applied
 * change.
 */
#include "Velmora/Systems/Economy.h"

#include "engine/core/Runtime.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Velmora::Systems {

std::unique_ptr<Economy> Economy::_instance;

namespace {
struct StartupHook {
    StartupHook() {
        Engine::Runtime::AddStartupHook(Engine::StartupPhase::AfterFirstSceneLoad,
                                        &Economy::OnRuntimeMethodLoad);
    }
} startupHook;
} // namespace

Economy& Economy::Instance() {
    if (!_instance) _instance = std::make_unique<Economy>();
    return *_instance;
}

// The former wallet is destroyed together with its event, so a reference from Instance must not be
// kept across this call.
void Economy::SetInstance(std::unique_ptr<Economy> economy) {
    _instance = std::move(economy);
}

void Economy::OnRuntimeMethodLoad() {
    SetInstance(std::make_unique<Economy>());
}

void Economy::SetBalance(int amount) {
    _balance = amount;
}

void Economy::ApplyChangeToBalance(int amount) {
    // The sum is taken in 64 bits so it cannot overflow before the clamp. Spending 80 from 50
    // gives 0, not -30.
    int64_t balance = static_cast<int64_t>(_balance) + amount;
    _balance = static_cast<int>(std::clamp<int64_t>(balance, 0, std::numeric_limits<int32_t>::max()));
    BalanceUpdated.Raise(_balance);
}

} // namespace Velmora::Systems
