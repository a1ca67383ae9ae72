#pragma once
// A runtime per test with the services reset: settings in memory, analytics, haptics and the
// social layer empty, class-wide slots cleared, the asset store reading a temporary folder.
#include "support/ContentFolder.h"
#include "support/RuntimeFixture.h"

#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/Social.h"
#include "engine/time/Time.h"

namespace GameTests {

class GameTest : public EngineTests::RuntimeTest {
protected:
    void SetUp() override {
        Engine::Settings::UseMemory();
        Engine::Analytics::Reset();
        Engine::Haptics::Clear();
        Engine::Social::Reset();
        EngineTests::RuntimeTest::SetUp();
        content = std::make_unique<EngineTests::ContentFolder>();
    }
    void TearDown() override {
        EngineTests::RuntimeTest::TearDown();
        content.reset();
        Engine::Social::Reset();
    }
    std::unique_ptr<EngineTests::ContentFolder> content;
};

} // namespace GameTests
