/*
 * Drives a chair through choosing details and painting their parts. Each test builds group
 * containers with details, hands the chair to Place for its BuildingUnit, and in most cases runs a
 * frame before acting. Painting follows a fixed order: group the active details, prepare the first
 * pass with PrepareNextDetailForWork, then step on with PrepareNextPartForWork. A pass holds the
 * parts that share one index, and the recorded reports give the mean painted ratio of that pass.
 */
#include "ChairFixture.h"

#include "engine/core/Transform.h"
#include "engine/math/Rotation.h"

using namespace ChairTests;
using Engine::BoxCollider;
using Engine::Log;
using Engine::LogLevel;
using Engine::Ref;
using Engine::SceneObject;
using Engine::Vector3;
namespace Rotation = Engine::Rotation;

namespace {

class BuildingUnitTest : public ChairTest {};

} // namespace

TEST_F(BuildingUnitTest, CreationListsEveryDetailInOrderAndMarksTheShownOnesByTheirOwnFlag) {
    auto chair = NewChair();
    SceneObject* backs = Container(*chair, "Backrests");
    Detail* backA = MakeDetail(backs, "BackA", true);
    Detail* backB = MakeDetail(backs, "BackB", false);
    // A hidden container: its shown child is still worn from the start.
    SceneObject* seats = Container(*chair, "Seats");
    seats->SetActive(false);
    Detail* seatA = MakeDetail(seats, "SeatA", true);
    // The seat point hangs under a backrest, one level deeper than the details. The unit must find
    // it there without listing it as a detail.
    SceneObject* seatPoint = Object(backs->Child(0), "SeatPoint");
    seatPoint->AddComponent<Velmora::Component::SeatPoint>();
    BuildingUnit* unit = Place(std::move(chair));

    ASSERT_EQ(unit->AllDetails().size(), 3u);
    EXPECT_EQ(unit->AllDetails()[0].Get(), backA);
    EXPECT_EQ(unit->AllDetails()[1].Get(), backB);
    EXPECT_EQ(unit->AllDetails()[2].Get(), seatA);
    EXPECT_TRUE(backA->Init());
    EXPECT_FALSE(backB->Init());
    EXPECT_TRUE(seatA->Init());
    ASSERT_NE(unit->SeatPoint(), nullptr);
    EXPECT_EQ(&unit->SeatPoint()->Transform(), &seatPoint->GetTransform());
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0u);
}

TEST_F(BuildingUnitTest, AChairWithoutDetailsWarnsInTheNameOfDetailAndPaintsNothing) {
    BuildingUnit* unit = Place(NewChair());
    EXPECT_TRUE(Log::Contains("Velmora.Presenter.Detail: There are no details."));
    Record(unit);
    Frame();
    // The whole painting sequence runs on a chair with nothing in it, so each step has to cope
    // with empty lists.
    unit->GroupActiveDetails();
    unit->PrepareNextDetailForWork();
    unit->PrepareNextPartForWork();
    unit->CompleteDetails();
    Settle();
    EXPECT_TRUE(unit->PreparedParts().empty());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(unit->SeatPoint(), nullptr);
}

TEST_F(BuildingUnitTest, AGrandchildWithoutADetailIsNamedInAWarningAndLeftOut) {
    auto chair = NewChair();
    SceneObject* backs = Container(*chair, "Backrests");
    Detail* back = MakeDetail(backs, "Back", true);
    Object(backs, "Stray", true);
    Detail* other = MakeDetail(backs, "Other", false);
    BuildingUnit* unit = Place(std::move(chair));

    EXPECT_TRUE(
        Log::Contains("Velmora.Presenter.BuildingUnit: 'Chair/Backrests/Stray' is in a group container but "
                      "has no Detail; the chair leaves it out."));
    ASSERT_EQ(unit->AllDetails().size(), 2u);
    // The frame runs while Back is still the shown detail, so its part is already there when Back
    // is replaced.
    Frame();
    // Showing, grouping and painting go on around it.
    unit->SetGroupDetail(other);
    EXPECT_TRUE(other->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(back->GetSceneObject().ActiveSelf());
    // Switching hides the group's other details, not the container's other children, so the stray
    // object stays active.
    EXPECT_TRUE(backs->FindChild("Stray")->ActiveSelf());
    unit->GroupActiveDetails();
    ASSERT_EQ(unit->ActiveDetails().size(), 1u);
    EXPECT_EQ(unit->ActiveDetails().back().Get(), other);
    unit->PrepareNextDetailForWork();
    EXPECT_EQ(unit->PreparedParts().size(), 2u); // the replaced detail's part counts too
}

TEST_F(BuildingUnitTest, PassesFollowTheIndicesAcrossDetailsAndTheOneAfterTheLastIsEmpty) {
    auto chair = NewChair();
    // The numbers are the painting indices of a detail's parts. Index 0 occurs on both details,
    // and on the legs it belongs to the second part, so passes cannot simply follow the order of
    // the parts.
    Detail* back = MakeDetail(Container(*chair, "Backrests"), "Back", true, {0, 1});
    Detail* legs = MakeDetail(Container(*chair, "Legs"), "Legs", true, {2, 0});
    BuildingUnit* unit = Place(std::move(chair));
    Record(unit);
    Frame();
    std::vector<DetailPart*> backParts = PartsOf(back), legParts = PartsOf(legs);
    // Index 0 gathers the first back part and the second leg part, index 1 the second back part
    // and index 2 the first leg part. No part carries index 3, so the fourth pass is empty.
    const std::vector<std::vector<DetailPart*>> passes = {
        {backParts[0], legParts[1]}, {backParts[1]}, {legParts[0]}, {}};

    unit->GroupActiveDetails();
    for (size_t pass = 0; pass < passes.size(); ++pass) {
        if (pass == 0)
            unit->PrepareNextDetailForWork();
        else
            unit->PrepareNextPartForWork();
        SCOPED_TRACE("pass " + std::to_string(pass));
        EXPECT_EQ(Live(unit->PreparedParts()), passes[pass]);
        // The counters run parallel to the prepared parts: entry i belongs to part i.
        ASSERT_EQ(unit->ChangeCounters().size(), passes[pass].size());
        for (size_t i = 0; i < passes[pass].size(); ++i)
            EXPECT_EQ(unit->ChangeCounters()[i].Get(), passes[pass][i]->ChangeCounter());
        for (DetailPart* part : {backParts[0], backParts[1], legParts[0], legParts[1]}) {
            bool inPass = std::find(passes[pass].begin(), passes[pass].end(), part) != passes[pass].end();
            EXPECT_EQ(IsPaintable(part), inPass) << part->Name();
            // A part is on layer 3 until it is first prepared. One that has left that layer and is
            // outside the current pass must have been completed, which puts it on layer 0.
            if (!inPass && part->GetSceneObject().Layer() != 3) {
                EXPECT_EQ(part->GetSceneObject().Layer(), 0); // completed, unless never prepared
            }
        }
    }
    // The index is already one ahead of the current pass, so the four passes 0 to 3 leave it at 4.
    EXPECT_EQ(unit->NextPaintingGroupIndex(), 4);
    // Nothing is paintable after the last pass, and painting by hand reports nothing.
    for (DetailPart* part : {backParts[0], backParts[1], legParts[0], legParts[1]})
        PaintTenths(part, 5);
    Settle();
    EXPECT_TRUE(reports.empty());
}

TEST_F(BuildingUnitTest, ThePassAfterAGapIsEmptyAndReportsNothing) {
    auto chair = NewChair();
    // The index goes up by one per pass and is not moved on to the next one in use. With parts at
    // 0 and 2, the second pass finds nothing.
    Detail* back = MakeDetail(Container(*chair, "Backrests"), "Back", true, {0, 2});
    BuildingUnit* unit = Place(std::move(chair));
    Record(unit);
    Frame();
    unit->GroupActiveDetails();
    unit->PrepareNextDetailForWork();
    unit->PrepareNextPartForWork(); // index 1: no part carries it
    EXPECT_TRUE(unit->PreparedParts().empty());
    for (DetailPart* part : PartsOf(back)) {
        EXPECT_FALSE(IsPaintable(part)) << part->Name();
        PaintTenths(part, 4);
    }
    Settle();
    EXPECT_TRUE(reports.empty());
}

TEST_F(BuildingUnitTest, APaintedPartAndAPreparedPartOfAReplacedDetailReportTheirPlainMean) {
    auto chair = NewChair();
    SceneObject* seats = Container(*chair, "Seats");
    Detail* shown = MakeDetail(seats, "SeatA", true);
    Detail* replaced = MakeDetail(seats, "SeatB", false);
    Detail* neverShown = MakeDetail(seats, "SeatC", false);
    BuildingUnit* unit = Place(std::move(chair));
    Record(unit);
    Frame();
    // Being shown for a frame is enough to give this detail its parts. They stay in the painting
    // passes after the first seat is chosen again.
    unit->SetGroupDetail(replaced); // previewed in the shop, then given up
    Frame();
    unit->SetGroupDetail(shown);
    Frame();

    unit->GroupActiveDetails();
    unit->PrepareNextDetailForWork();
    ASSERT_EQ(Live(unit->PreparedParts()),
              (std::vector<DetailPart*>{PartsOf(shown)[0], PartsOf(replaced)[0]}));
    // The third seat was never active, so it has no list of parts and adds nothing to the pass.
    EXPECT_EQ(neverShown->Parts(), nullptr);
    PaintTenths(PartsOf(shown)[0], 3);
    Settle();
    ASSERT_FALSE(reports.empty());
    // Three tenths on the worn seat and nothing on the replaced one give (0.3 + 0) / 2 = 0.15. The
    // hidden part still counts in the divisor.
    EXPECT_FLOAT_EQ(reports.back(), 0.15f);
}

TEST_F(BuildingUnitTest, PartsOfOneIndexOnDifferentDetailsArePaintedTogetherAndReportedAsOneMean) {
    auto chair = NewChair();
    Detail* back = MakeDetail(Container(*chair, "Backrests"), "Back", true);
    Detail* seat = MakeDetail(Container(*chair, "Seats"), "Seat", true);
    BuildingUnit* unit = Place(std::move(chair));
    Record(unit);
    Frame();
    unit->GroupActiveDetails();
    unit->PrepareNextDetailForWork();
    EXPECT_TRUE(IsPaintable(PartsOf(back)[0]));
    EXPECT_TRUE(IsPaintable(PartsOf(seat)[0]));
    PaintTenths(PartsOf(back)[0], 2);
    PaintTenths(PartsOf(seat)[0], 6);
    // Reports are read after settling, and only the last one is compared. How many come before it
    // is left open.
    Settle();
    ASSERT_FALSE(reports.empty());
    // The two ratios of 0.2 and 0.6 have a mean of 0.4.
    EXPECT_FLOAT_EQ(reports.back(), 0.4f);
    // Each part weighs the same, whatever it covers: a mean of ratios, not of texels.
    PaintTenths(PartsOf(back)[0], 10);
    Settle();
    EXPECT_FLOAT_EQ(reports.back(), 0.8f);
}

TEST_F(BuildingUnitTest, SetGroupDetailShowsExactlyTheChosenDetailOfItsGroup) {
    auto chair = NewChair();
    SceneObject* backs = Container(*chair, "Backrests");
    Detail* a = MakeDetail(backs, "A", true, {0}, Movement::UpDown);
    Detail* b = MakeDetail(backs, "B", false, {0}, Movement::UpDown);
    Detail* seat = MakeDetail(Container(*chair, "Seats"), "Seat", true);
    BuildingUnit* unit = Place(std::move(chair));
    Frame();
    // Both backrests share this resting place, so the height of the second can be measured against
    // it.
    const Vector3 rest = a->GetTransform().Position();

    unit->SetGroupDetail(a); // already shown: nothing moves, nothing hides
    EXPECT_EQ(a->GetTransform().Position(), rest);
    EXPECT_FALSE(a->MovementTween().IsActive());
    EXPECT_FALSE(b->GetSceneObject().ActiveSelf());

    unit->SetGroupDetail(b);
    EXPECT_FALSE(a->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(b->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(seat->GetSceneObject().ActiveSelf()); // other groups stay as they are
    EXPECT_TRUE(b->MovementTween().IsActive());
    // No frame has run since the switch, so the detail is still at the start of its movement, 0.75
    // above its resting height.
    EXPECT_NEAR(b->GetTransform().Position().y, rest.y + 0.75f, 1e-5f);

    // A null detail is reported in the log and leaves the current choice visible.
    unit->SetGroupDetail(nullptr);
    EXPECT_TRUE(Log::Contains("SetGroupDetail was given no detail"));
    EXPECT_TRUE(b->GetSceneObject().ActiveSelf());
}

TEST_F(BuildingUnitTest, CompleteDetailsBeforeAnyPassLocksEveryOnceShownPartAndSkipsTheOthers) {
    auto chair = NewChair();
    SceneObject* backs = Container(*chair, "Backrests");
    Detail* shown = MakeDetail(backs, "Shown", true, {0, 1});
    Detail* hidden = MakeDetail(backs, "Hidden", false, {0});
    BuildingUnit* unit = Place(std::move(chair));
    Frame();
    // Called without grouping or preparing first, so the parts must be reached through the details
    // themselves and not through a pass.
    unit->CompleteDetails();
    for (DetailPart* part : PartsOf(shown)) {
        // A completed part is locked in three ways: it moves to layer 0, its collider is switched
        // off and the component itself is disabled.
        EXPECT_EQ(part->GetSceneObject().Layer(), 0) << part->Name();
        EXPECT_FALSE(part->GetComponent<BoxCollider>()->IsEnabled());
        EXPECT_FALSE(part->IsEnabled());
    }
    DetailPart* untouched = PartsOf(hidden)[0];
    // The hidden detail was never shown, so its part keeps its starting layer and stays enabled.
    // Skipping it logs no error.
    EXPECT_EQ(untouched->GetSceneObject().Layer(), 3);
    EXPECT_TRUE(untouched->IsEnabled());
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(BuildingUnitTest, FixToPointTakesThePointsPoseAndFollowsIt) {
    BuildingUnit* unit = Place(NewChair());
    SceneObject* holder = SceneObject::Create("Holder");
    holder->GetTransform().SetPosition({1, 0, 0});
    // The holder is turned and moved so that the point's world pose differs from its local one.
    // Copying local values would miss both the position and the angle.
    holder->GetTransform().SetEulerAngles({0, 90, 0});
    SceneObject* point = SceneObject::Create("Point", holder);
    point->GetTransform().SetLocalPosition({0, 0.5f, 2});
    point->GetTransform().SetLocalEulerAngles({0, 30, 0});
    unit->GetTransform().SetPosition({-5, 3, 7});

    unit->FixToPoint(point->GetTransform());
    EXPECT_NEAR(glm::distance(unit->GetTransform().Position(), point->GetTransform().Position()), 0.0f,
                1e-5f);
    EXPECT_LT(Rotation::Angle(unit->GetTransform().Rotation(), point->GetTransform().Rotation()), 1e-3f);
    EXPECT_EQ(unit->GetSceneObject().Parent(), point);

    // Only the holder moves here. The unit follows because it is now a child of the point.
    holder->GetTransform().SetPosition({4, 1, -2});
    EXPECT_NEAR(glm::distance(unit->GetTransform().Position(), point->GetTransform().Position()), 0.0f,
                1e-5f);
}

TEST_F(BuildingUnitTest, APartReportingOutsideItsPassFindsNoMeanToDivide) {
    auto chair = NewChair();
    Detail* back = MakeDetail(Container(*chair, "Backrests"), "Back", true, {0});
    BuildingUnit* unit = Place(std::move(chair));
    Record(unit);
    Frame();
    unit->GroupActiveDetails();
    unit->PrepareNextDetailForWork();
    // The chair's single part has index 0, so the second pass has no parts and a mean over it
    // would divide by zero.
    unit->PrepareNextPartForWork(); // an empty pass: the old part is completed
    // Prepared again by hand, it reports to the handler its pass left behind.
    DetailPart* part = PartsOf(back)[0];
    // Preparing the part directly makes it paintable again without adding it to the current pass.
    // Its report still reaches the unit, which must log it and pass nothing on.
    part->PrepareForPainting();
    PaintTenths(part, 5);
    Settle();
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(Log::Contains(
        "Velmora.Presenter.BuildingUnit: A part reported a painted ratio while the current pass "
        "has no parts; nothing is reported."));
}
