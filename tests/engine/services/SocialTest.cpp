/*
 * Tests the social service's start-up, retry, app activation and visibility callback. Initialize
 * just registers a request with its callbacks; the next Tick completes it, as success or failure,
 * and calls the first callback. That callback carries no result, so it has to ask IsInitialized.
 * The service, settings and log are shared by the whole process, which is why the fixture resets
 * them and keeps the settings in memory.
 */
#include "engine/services/Social.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

using namespace Engine;

namespace {

class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::ClearEntries();
        Settings::UseMemory();
        Social::Reset();
    }
    void TearDown() override {
        Social::Reset();
        Settings::UseMemory();
    }
};

} // namespace

TEST_F(SocialTest, InitialisationCompletesAtTheFirstTickAfterInitialize) {
    int calls = 0;
    Social::Tick(); // Nothing pending: a no-op.
    Social::Initialize([&] { calls++; }, nullptr);
    // The callback must not run inside Initialize, so callers can finish their own set-up before
    // it comes.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Social::IsInitialized());
    EXPECT_TRUE(Social::IsInitializing());

    Social::Tick();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Social::IsInitialized());
    EXPECT_FALSE(Social::IsInitializing());

    Social::Tick();
    Social::Tick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
}

TEST_F(SocialTest, FailureSettingOrSwitchTakesTheFailurePath) {
    struct Case {
        const char* what;
        // Without a value the key is never written, which tells "not set" apart from a stored 0.
        // Both succeed, while any other number used here, even -3, fails.
        std::optional<int32_t> setting;
        bool forced;
        bool succeeds;
    };
    const Case cases[] = {
        {"nothing set", std::nullopt, false, true}, {"setting zero", 0, false, true},
        {"setting one", 1, false, false},           {"setting negative", -3, false, false},
        {"switch on", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Social::Reset();
        Settings::UseMemory();
        Log::ClearEntries();
        if (c.setting) Settings::SetInt(Social::FailInitKey, *c.setting);
        Social::SetFailInitialization(c.forced);

        int calls = 0;
        // Starts as the opposite of the expected result, so the check below also fails if the
        // callback never runs.
        bool initialisedInCallback = !c.succeeds;
        Social::Initialize(
            [&] {
                calls++;
                initialisedInCallback = Social::IsInitialized();
            },
            nullptr);
        Social::Tick();
        Social::Tick();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(initialisedInCallback, c.succeeds);
        EXPECT_EQ(Social::IsInitialized(), c.succeeds);
        EXPECT_FALSE(Social::IsInitializing());
        EXPECT_EQ(Log::Contains("Social: initialisation failed"), !c.succeeds);

        Social::ActivateApp();
        // After a failed start, activation is refused and the count stays 0.
        EXPECT_EQ(Social::ActivationCount(), c.succeeds ? 1 : 0);
        EXPECT_EQ(Log::Contains("Social: app activated"), c.succeeds);
    }
}

TEST_F(SocialTest, RetryFromTheFailureCallbackWaitsForTheNextTick) {
    Social::SetFailInitialization(true);
    int failures = 0;
    int successes = 0;
    // The function captures itself by reference so that it can hand itself to Initialize again. It
    // must therefore outlive the ticks below.
    std::function<void()> onDone = [&] {
        if (Social::IsInitialized()) {
            successes++;
            return;
        }
        failures++;
        Social::SetFailInitialization(false);
        Social::Initialize(onDone, nullptr);
    };
    Social::Initialize(onDone, nullptr);

    Social::Tick();
    // The retry made inside the callback is pending but not completed in the same Tick. Finishing
    // it at once would give one failure and one success here, and a start that keeps failing could
    // loop without end.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(Social::IsInitializing());
    Social::Tick();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(Social::IsInitialized());
}

TEST_F(SocialTest, SecondInitializeIsIgnoredWithAWarning) {
    int first = 0;
    int second = 0;
    Social::Initialize([&] { first++; }, nullptr);
    Social::Initialize([&] { second++; }, nullptr); // While pending.
    Social::Tick();
    Social::Initialize([&] { second++; }, nullptr); // After success.
    Social::Tick();
    EXPECT_EQ(first, 1);
    // Neither ignored call replaces the first callback, whether it comes while pending or after
    // success. Each gives one warning.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
}

TEST_F(SocialTest, VisibilityCallbackOnlyOnChange) {
    std::vector<bool> seen;
    Social::SetGameShown(false); // No callback yet: only the state is kept.
    EXPECT_FALSE(Social::IsGameShown());
    // No Tick follows, so the visibility callback already works while initialisation is pending.
    Social::Initialize(nullptr, [&](bool shown) { seen.push_back(shown); });

    const bool feed[] = {false, true, true, true, false, false, true};
    for (bool shown : feed)
        Social::SetGameShown(shown);
    // The state before the feed is false. Its first false is no change, the three trues count
    // once, the two falses once, and the last true once.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Social::IsGameShown());
}

TEST_F(SocialTest, ActivateAppBeforeInitialisationIsIgnored) {
    Social::ActivateApp();
    Social::Initialize(nullptr, nullptr);
    Social::ActivateApp();
    EXPECT_EQ(Social::ActivationCount(), 0);
    // One warning comes from the call before Initialize and one from the call while it was
    // pending.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);

    Social::Tick();
    Social::ActivateApp();
    Social::ActivateApp();
    EXPECT_EQ(Social::ActivationCount(), 2);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
}

TEST_F(SocialTest, ThrowingCallbacksAreLoggedAsErrors) {
    // The two callbacks throw different kinds: an int is no std::exception, so the service also
    // has to catch types that carry no message.
    Social::Initialize([] { throw std::runtime_error("menu not ready"); }, [](bool) { throw 42; });
    EXPECT_NO_THROW(Social::Tick());
    // Success is settled even though the callback threw.
    EXPECT_TRUE(Social::IsInitialized());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains("menu not ready"));

    EXPECT_NO_THROW(Social::SetGameShown(false));
    // The new state is kept although its callback failed, and the second error is the one logged
    // for it.
    EXPECT_FALSE(Social::IsGameShown());
    EXPECT_EQ(Log::Count(LogLevel::Error), 2u);
}
