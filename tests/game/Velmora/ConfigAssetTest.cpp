/*
 * Pins how a configuration asset is found, cached and reported, and what its record holds when
 * fields are left out. The asset tests write JSON under Resources/Config and then read it through
 * Instance(), so the files must exist before the first read. A found asset is kept for later
 * reads, while a miss is reported again each time.
 */
#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/MiscConfigDataSO.h"
#include "support/GameFixture.h"

using namespace Engine;
using namespace GameTests;
using namespace Velmora::Model;

using ConfigAssets = GameTest;

TEST_F(ConfigAssets, OneAssetIsFoundOnceAndCached) {
    content->Write("Resources/Config/Misc.json", R"({"type": "Velmora.Model.MiscConfigDataSO", "fields": {"_data": {"budgets": [100, 200]}}})");
    MiscConfigDataSO* misc = nullptr;
    auto* first = ConfigDataSO<MiscConfigData>::Instance();
    ASSERT_TRUE(first);
    misc = dynamic_cast<MiscConfigDataSO*>(first);
    EXPECT_TRUE(misc);
    EXPECT_EQ(first->Data().budgets, (std::vector<int>{100, 200}));
    EXPECT_FLOAT_EQ(first->Data().cameraRotationDamping, 3.0f); // unauthored fields keep their defaults
    // A repeated search would now meet two assets of this type and warn, so the unchanged pointer
    // and the empty log together show that the cached one was returned.
    content->Write("Resources/Config/Misc2.json", R"({"type": "Velmora.Model.MiscConfigDataSO"})");
    EXPECT_EQ(ConfigDataSO<MiscConfigData>::Instance(), first); // no new search
    EXPECT_EQ(Log::Entries().size(), 0u);
}

TEST_F(ConfigAssets, SeveralAssetsWarnOnceAndTheFirstWins) {
    // Only A.json sets the time to 1; B.json would give the default of 0.5, so the value read
    // tells which asset won.
    content->Write("Resources/Config/A.json", R"({"type": "Velmora.Model.BuildingUnitConfigDataSO", "fields": {"_data": {"detailMovementTime": 1}}})");
    content->Write("Resources/Config/B.json", R"({"type": "Velmora.Model.BuildingUnitConfigDataSO"})");
    content->Write("Resources/Config/Misc.json", R"({"type": "Velmora.Model.MiscConfigDataSO"})");
    auto* config = ConfigDataSO<BuildingUnitConfigData>::Instance();
    ASSERT_TRUE(config);
    EXPECT_FLOAT_EQ(config->Data().detailMovementTime, 1.0f);
    // This read is answered from the cache, which keeps the warning count at one.
    ConfigDataSO<BuildingUnitConfigData>::Instance();
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(Log::Contains("Velmora.Model.ConfigDataSO<Velmora.Model.BuildingUnitConfigData>: Multiple instances is found in the Recources. Returned first found."));
}

TEST_F(ConfigAssets, NoAssetLogsAnErrorOnEveryRead) {
    EXPECT_EQ(ConfigDataSO<MiscConfigData>::Instance(), nullptr);
    // A null result is not remembered as an answer, so two reads log two errors.
    EXPECT_EQ(ConfigDataSO<MiscConfigData>::Instance(), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error), 2u);
    EXPECT_TRUE(Log::Contains("Velmora.Model.ConfigDataSO<Velmora.Model.MiscConfigData>: assets Length is less than one."));
}

TEST(ConfigRecords, DefaultsOfUnauthoredRecords) {
    BuildingUnitConfigData unit;
    EXPECT_FLOAT_EQ(unit.detailMovementOffset, 0.75f);
    EXPECT_FLOAT_EQ(unit.detailMovementTime, 0.5f);
    EXPECT_FLOAT_EQ(unit.paintedRatioToSwitchToNextPart, 0.1f);
    MiscConfigData misc;
    EXPECT_FLOAT_EQ(misc.cameraInputSensivity, 1.0f);
    EXPECT_FLOAT_EQ(misc.cameraRotationDamping, 3.0f);
    EXPECT_EQ(misc.selectedColor, Color(0.73f, 0.73f, 0.73f, 1.0f));
}
