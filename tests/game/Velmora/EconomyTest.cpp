/*
 * Checks how a wallet's balance is clamped and when it raises its event, how loading a scene
 * replaces the shared wallet, and how the coin component spends from the stored settings. The
 * first test owns its wallet; the other two work on shared state.
 */
#include "Template/Economics.h"
#include "Velmora/Systems/Economy.h"
#include "support/GameFixture.h"

using namespace Engine;
using namespace GameTests;
using Velmora::Systems::Economy;

using Wallet = GameTest;

TEST_F(Wallet, ChangesAreClampedAndRaisedSetBalanceIsSilent) {
    Economy wallet;
    std::vector<int> raised;
    wallet.BalanceUpdated.Subscribe([&](int balance) { raised.push_back(balance); });
    wallet.SetBalance(300);
    EXPECT_TRUE(raised.empty());
    wallet.ApplyChangeToBalance(-120);
    EXPECT_EQ(wallet.Balance(), 180);
    wallet.ApplyChangeToBalance(-500);
    EXPECT_EQ(wallet.Balance(), 0);
    // A change of zero still raises the event, hence the second 0 in the expected list.
    wallet.ApplyChangeToBalance(0);
    // Only 647 remain below the largest int, so adding 1000 has to clamp, not overflow.
    wallet.SetBalance(2147483000);
    wallet.ApplyChangeToBalance(1000);
    EXPECT_EQ(wallet.Balance(), 2147483647);
    EXPECT_EQ(raised, (std::vector<int>{180, 0, 0, 2147483647}));
}

TEST_F(Wallet, TheStartUpHookReplacesTheSharedWallet) {
    Economy& early = Economy::Instance();
    early.SetBalance(50);
    runtime->SetSceneBuilder([](const std::string& name) { return std::make_unique<Scene>(name); });
    runtime->LoadScene("Any");
    Frame();
    EXPECT_NE(&Economy::Instance(), &early);
    EXPECT_EQ(Economy::Instance().Balance(), 0);
}

TEST_F(Wallet, EconomicsKeepsCoinsInTheStoredSettings) {
    Settings::SetInt("Money", 20);
    auto* coins = SceneObject::Create("Coins")->AddComponent<Economics>();
    EXPECT_EQ(Economics::Instance.Get(), coins);
    // The argument is a signed change: 20 + (-5) = 15.
    coins->UseMoney(-5);
    EXPECT_EQ(Settings::GetInt("Money"), 15);
    EXPECT_TRUE(coins->CanPayPrice(15));
    EXPECT_FALSE(coins->CanPayPrice(16));
}
