// The chairs' paint masks: what the baker works out from the shipped chairs is what the content
// holds (so a chair changed without baking again fails here, with the command to run), the
// floor-facing and buried texels it leaves out, and the decoding of the runs.
#include "Tools/PaintMaskBaker.h"
#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/ReachableMaskSet.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Systems/ReachableMasks.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/Assets.h"

#include <gtest/gtest.h>

using namespace Engine;
using Tools::PaintMaskBaker;
using Velmora::Systems::ReachableMasks;

using PaintMasks = GameTests::ShippedContentTest;

// Bakes each chair afresh and compares it with the stored set part by part. Parts are paired by
// index, so a changed part order fails just like a changed mask.
TEST_F(PaintMasks, TheStoredMasksAreWhatTheBakerMakesFromTheChairs) {
    auto* chairs = Velmora::Model::ConfigDataSO<Velmora::Model::BuildingUnitConfigData>::Instance();
    ASSERT_TRUE(chairs);
    // Totals over all chairs, checked after the loop to show that the comparison had something to
    // compare.
    size_t parts = 0, floorFacing = 0, buried = 0;
    for (const auto& chair : chairs->Data().buildingUnits) {
        ASSERT_TRUE(chair);
        PaintMaskBaker::ChairReport baked = PaintMaskBaker::Bake(chair->GetSceneObject());
        auto* stored = Assets::Load<Velmora::Model::ReachableMaskSet>(ReachableMasks::FileOf(baked.chair));
        ASSERT_TRUE(stored) << baked.chair;
        // This must stop the test: the loop below indexes the stored parts by the baked count, and
        // a shorter stored list would be read past its end.
        ASSERT_EQ(stored->parts.size(), baked.parts.size())
            << baked.chair << ": run velmora --bake-paint-masks after changing a chair";
        for (size_t i = 0; i < baked.parts.size(); ++i) {
            EXPECT_EQ(stored->parts[i].path, baked.parts[i].mask.path);
            EXPECT_EQ(stored->parts[i].excluded, baked.parts[i].mask.excluded)
                << baked.chair << "/" << baked.parts[i].mask.path
                << ": run velmora --bake-paint-masks after changing a chair";
            floorFacing += baked.parts[i].facingFloor;
            buried += baked.parts[i].buried;
            // The comparison is strict because a sum equal to the covered count would leave no
            // texel of the part to paint.
            EXPECT_LT(baked.parts[i].buried + baked.parts[i].facingFloor, baked.parts[i].covered)
                << "some of every part can be reached";
        }
        parts += baked.parts.size();
    }
    // With no chairs the loop would pass without checking anything. These lower bounds also fail
    // if the baker stops finding either kind of excluded texel.
    EXPECT_GT(parts, 50u);
    EXPECT_GT(floorFacing, 0u);
    EXPECT_GT(buried, 0u);
    std::vector<std::string> problems;
    PaintMaskBaker::CheckMaskFiles(chairs->Data(), problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST(ReachableMaskRuns, DecodeSetsTheRunsAndNamesWhatIsWrong) {
    // The mask is 4 wide and 3 high, and each run is row, first column, length. {0, 1, 2} sets
    // columns 1 and 2 of row 0, and {2, 0, 4} fills row 2, so 2 + 4 = 6 texels are covered.
    Velmora::Model::PartMask mask{"Seat", 4, 3, {0, 1, 2, 2, 0, 4}};
    std::string problem;
    CoverageMask decoded = ReachableMasks::Decode(mask, &problem);
    EXPECT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(decoded.CoveredCount(), 6u);
    EXPECT_TRUE(decoded.IsCovered(1, 0));
    EXPECT_TRUE(decoded.IsCovered(2, 0));
    // Column 3 is the first one after the run, which catches a length read as an inclusive end.
    EXPECT_FALSE(decoded.IsCovered(3, 0));
    EXPECT_TRUE(decoded.IsCovered(3, 2));
    struct Case {
        Velmora::Model::PartMask mask;
        const char* says;
    } cases[] = {
        {{"A", 4, 3, {0, 1}}, "triples"},
        {{"A", 4, 3, {3, 0, 1}}, "outside"},  // row past the last
        {{"A", 4, 3, {0, 3, 2}}, "outside"},  // run past the row's end
        {{"A", 4, 3, {0, 0, 0}}, "outside"},  // empty run
        {{"A", 0, 3, {}}, "size"},
    };
    for (const Case& c : cases) {
        // Several cases expect the same word, so a message left by the case before must not pass
        // for this one.
        problem.clear();
        ReachableMasks::Decode(c.mask, &problem);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}
