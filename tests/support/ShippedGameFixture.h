#pragma once
// Tests that play the content that ships: the asset store reads content/, the scene catalogue is
// attached to the runtime, and the class-wide slots a level fills are cleared before and after,
// so no level of an earlier test leaks into the next.
#include "Template/CamFollower.h"
#include "Template/CanvasControl.h"
#include "Template/CharacterControl.h"
#include "Template/EventData.h"
#include "Template/LevelManager.h"
#include "Velmora/Presenter/CameraControlEventData.h"
#include "Velmora/Presenter/CustomersProvider.h"
#include "Velmora/Presenter/LocationHelperObjectsHolder.h"
#include "Velmora/Systems/BudgetProvider.h"
#include "Velmora/Systems/BuildingUnitProvider.h"
#include "Velmora/Systems/Economy.h"
#include "support/GameFixture.h"

#include "engine/data/Assets.h"
#include "engine/data/SceneCatalog.h"

#include <memory>
#include <string>

namespace GameTests {

// The asset store reads the shipped content/ instead of a test folder.
class ShippedContentTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        content.reset();
        Engine::Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR).append("/content"));
        Engine::Assets::Clear();
    }
    void TearDown() override {
        GameTest::TearDown();
        Engine::Assets::Clear();
    }
};

class ShippedGameTest : public ShippedContentTest {
protected:
    void SetUp() override {
        ShippedContentTest::SetUp();
        ResetLevelState();
        ASSERT_TRUE(catalog.Load());
        catalog.Attach(*runtime);
    }
    void TearDown() override {
        ShippedContentTest::TearDown();
        ResetLevelState();
    }
    static void ResetLevelState() {
        LevelManager::Instance = nullptr;
        CanvasControl::Instance = nullptr;
        CamFollower::Instance = nullptr;
        CharacterControl::Instance = nullptr;
        EventData::McThis = nullptr;
        Velmora::Presenter::CameraControlEventData::McThis = nullptr;
        Velmora::Presenter::LocationHelperObjectsHolder::Instance = nullptr;
        Velmora::Presenter::CustomersProvider::ResetProvidedCustomer();
        Velmora::Systems::BudgetProvider::ResetProvidedBudget();
        Velmora::Systems::BuildingUnitProvider::ResetProvidedUnit();
        Velmora::Systems::Economy::SetInstance(std::make_unique<Velmora::Systems::Economy>());
    }

    Engine::SceneCatalog catalog;
};

} // namespace GameTests
