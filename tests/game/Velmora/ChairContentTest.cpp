// The chairs that ship: their hierarchy follows the chair's rules and covers what the game needs.
#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/MiscConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/DetailPart.h"
#include "Velmora/Presenter/DetailsGroup.h"
#include "support/ShippedGameFixture.h"

#include "engine/data/Assets.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <map>
#include <set>

using Engine::Log;
using Engine::LogLevel;
using Engine::SceneObject;
using Velmora::Model::BuildingUnitConfigData;
using Velmora::Model::ConfigDataSO;
using Velmora::Model::DetailGroup;
using Velmora::Model::MiscConfigData;
using Velmora::Presenter::BuildingUnit;
using Velmora::Presenter::Detail;
using Velmora::Presenter::DetailPart;
using Velmora::Presenter::DetailsGroup;
using Movement = Velmora::Presenter::Detail::AppearanceMovementType;

namespace {

// The tests work on clones made from the configuration's templates. Each test that uses them
// asserts the count before looping, since a loop over an empty list would pass without checking
// anything.
class ChairContent : public GameTests::ShippedContentTest {
protected:
    // A missing configuration gives an empty list. An entry that does not load is recorded as a
    // failure and left out, so the list can be shorter than the configured one.
    std::vector<BuildingUnit*> CloneEveryChair() {
        auto* config = ConfigDataSO<BuildingUnitConfigData>::Instance();
        std::vector<BuildingUnit*> chairs;
        if (!config) return chairs;
        for (const auto& chair : config->Data().buildingUnits) {
            EXPECT_TRUE(chair) << "a chair template that does not load";
            if (chair) chairs.push_back(chair->Clone());
        }
        return chairs;
    }
};

} // namespace

TEST_F(ChairContent, TheConfigurationListsAtLeastSixChairsAndBothMaterials) {
    auto* config = ConfigDataSO<BuildingUnitConfigData>::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->Data().lightMaterial);
    EXPECT_TRUE(config->Data().darkMaterial);
    EXPECT_GE(config->Data().buildingUnits.size(), 6u);
    // 0.1 is also the record's default, so this holds whether the asset writes the value or leaves
    // it out.
    EXPECT_FLOAT_EQ(config->Data().paintedRatioToSwitchToNextPart, 0.1f);
    EXPECT_NE(ConfigDataSO<MiscConfigData>::Instance(), nullptr);
}

// Reads each chair as root, containers and alternatives. Every container is judged on its own,
// while groups, stop icons and opposite slides are gathered over all chairs and checked once at
// the end.
TEST_F(ChairContent, EveryChairOffersEachGroupWithPricedAlternativesOneShownAtFirst) {
    std::vector<BuildingUnit*> chairs = CloneEveryChair();
    ASSERT_GE(chairs.size(), 6u);
    std::set<DetailGroup> groupsUsed;
    int stopIcons = 0, oppositeSlides = 0;
    for (BuildingUnit* unit : chairs) {
        SCOPED_TRACE(unit->Name());
        ASSERT_NE(unit->SeatPoint(), nullptr);
        const SceneObject& root = unit->GetSceneObject();
        for (const auto& container : root.Children()) {
            if (container->ChildCount() == 0) continue; // the seat point
            SCOPED_TRACE(container->Name());
            EXPECT_GE(container->ChildCount(), 2u);
            EXPECT_LE(container->ChildCount(), 4u);
            std::set<int> prices;
            std::set<DetailGroup> groups;
            int shown = 0;
            for (const auto& child : container->Children()) {
                auto* detail = child->GetComponent<Detail>();
                ASSERT_NE(detail, nullptr) << child->Name();
                prices.insert(detail->Price());
                groups.insert(detail->Group());
                shown += child->ActiveSelf() ? 1 : 0;
                ASSERT_TRUE(detail->RelatedSprite()) << child->Name();
                stopIcons += detail->RelatedSprite()->Name() == "StopIcon" ? 1 : 0;
                if (auto* group = dynamic_cast<DetailsGroup*>(detail)) {
                    // A multiset keeps repeated signs, so only a pair with one part sliding each
                    // way matches. Signs of -1, -1 and 1 stay three entries and do not count,
                    // whereas a plain set would fold them into a match.
                    std::multiset<float> signs;
                    for (const auto& sub : group->Details())
                        if (sub && sub->appearanceMovementType == Movement::Side)
                            signs.insert(sub->sideMovementSign);
                    oppositeSlides += signs == std::multiset<float>{-1.0f, 1.0f} ? 1 : 0;
                }
            }
            // The set drops duplicates: three alternatives priced 10, 20 and 20 would leave two
            // prices against three children and fail.
            EXPECT_EQ(prices.size(), container->ChildCount()) << "prices differ within a group";
            EXPECT_EQ(groups.size(), 1u);
            EXPECT_EQ(shown, 1);
            groupsUsed.insert(groups.begin(), groups.end());
        }
    }
    // This is the union over all chairs: each of the six groups must appear somewhere. The count
    // of six active details in the next test looks at each chair separately.
    EXPECT_EQ(groupsUsed,
              (std::set<DetailGroup>{DetailGroup::Backrest, DetailGroup::Seat, DetailGroup::Pillows,
                                     DetailGroup::Armrest, DetailGroup::Legs, DetailGroup::BackrestSide}));
    EXPECT_GE(stopIcons, 1);
    EXPECT_GE(oppositeSlides, 1);
    // Any entry fails the test, whatever its level, and its text goes into the report. The counts
    // below would show only how many there were.
    for (const auto& entry : Log::Entries())
        ADD_FAILURE() << "logged: " << entry.text;
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u); // no shown detail lacks parts
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// First checks what each part is made of, then drives the chairs through the painting calls to see
// that every pass has parts to work on.
TEST_F(ChairContent, EveryPartCanBePaintedAndThePassesRunFromZeroWithoutGaps) {
    std::vector<BuildingUnit*> chairs = CloneEveryChair();
    ASSERT_GE(chairs.size(), 6u);
    for (BuildingUnit* unit : chairs) {
        SCOPED_TRACE(unit->Name());
        std::set<int> indices;
        for (DetailPart* part : unit->GetComponentsInChildren<DetailPart>(true)) {
            const SceneObject& object = part->GetSceneObject();
            EXPECT_TRUE(object.GetComponent<Engine::BoxCollider>() &&
                        object.GetComponent<Engine::MeshFilter>() &&
                        object.GetComponent<Engine::MeshRenderer>() &&
                        object.GetComponent<Engine::PaintableTexture>() &&
                        object.GetComponent<Engine::PaintableSurface>())
                << object.Path();
            indices.insert(part->PaintingGroupIndex());
        }
        // Exact equality rules out a gap such as 0 and 2, a start at 1, and a fourth pass. The
        // loop of three passes below relies on this.
        EXPECT_EQ(indices, (std::set<int>{0, 1, 2}));
    }
    runtime->Step(0.02);
    for (BuildingUnit* unit : chairs) {
        SCOPED_TRACE(unit->Name());
        unit->GroupActiveDetails();
        EXPECT_EQ(unit->ActiveDetails().size(), 6u);
        unit->PrepareNextDetailForWork();
        // PrepareNextDetailForWork has already readied pass 0, so each turn checks the current
        // pass before moving on. The calls after passes 0 and 1 ready passes 1 and 2; the third
        // call steps past the last index and must leave nothing prepared.
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_FALSE(unit->PreparedParts().empty()) << "pass " << pass;
            unit->PrepareNextPartForWork();
        }
        EXPECT_TRUE(unit->PreparedParts().empty()); // the pass after the last
    }
}
