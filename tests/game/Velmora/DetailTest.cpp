/*
 * Checks how a detail slides into place when it is shown and how details, alone or grouped, hand
 * their parts to the painting passes. The tests build a chair, place it and usually run one frame,
 * because the chair's first frame is what permits movement. Showing a detail then puts it at an
 * offset from its rest and a tween brings it back. A painting pass selects parts by index and
 * completes those of the pass before.
 */
#include "ChairFixture.h"

#include "engine/core/Transform.h"

using namespace ChairTests;
using Engine::Log;
using Engine::LogLevel;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Also serves the group tests under an alias, which changes only the suite name they report.
class DetailTest : public ChairTest {
protected:
    /// A chair with one hidden detail of the given movement, past its first frame.
    Detail* HiddenDetail(Movement movement, float sign = 1.0f) {
        auto chair = NewChair();
        SceneObject* backs = Container(*chair, "Backrests");
        // An active sibling gives the chair a detail to show at first, so the hidden one comes in
        // through SetGroupDetail and not at creation.
        MakeDetail(backs, "Shown", true);
        Detail* detail = MakeDetail(backs, "Hidden", false, {0}, movement);
        detail->sideMovementSign = sign;
        // No axis is zero, so a slide that ended at the origin instead of the authored place would
        // be caught.
        detail->GetTransform().SetLocalPosition({0.5f, 1.0f, 0.25f});
        unit = Place(std::move(chair));
        Frame();
        return detail;
    }
    // Replaced by each HiddenDetail call, since every call places a new chair.
    BuildingUnit* unit = nullptr;
};

using DetailsGroupTest = DetailTest;

} // namespace

// The offset is 0.75 along one axis, and only the sideways cases here vary the sign. With a
// movement time of 0.5 s the detail is halfway through its time after 0.25 s and at rest after
// 0.25 + 0.3 = 0.55 s.
TEST_F(DetailTest, ShowingADetailSlidesItInFromItsOffsetBackToRest) {
    struct Case {
        Movement movement;
        float sign;
        Vector3 offset;
    };
    const Case cases[] = {
        {Movement::UpDown, 1, {0, 0.75f, 0}}, {Movement::Side, -1, {-0.75f, 0, 0}},
        {Movement::Side, 1, {0.75f, 0, 0}},   {Movement::BackFront, 1, {0, 0, 0.75f}},
        {Movement::None, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.movement) * 10 + static_cast<int>(c.sign));
        Detail* detail = HiddenDetail(c.movement, c.sign);
        // The rest has to be read while the detail is still hidden, because showing it moves it to
        // the offset at once.
        const Vector3 rest = detail->GetTransform().Position();
        unit->SetGroupDetail(detail);
        EXPECT_LT(glm::distance(detail->GetTransform().Position(), rest + c.offset), 1e-5f);
        runtime->RunFor(0.25, 0.02);
        if (c.movement != Movement::None) {
            EXPECT_GT(glm::distance(detail->GetTransform().Position(), rest), 1e-3f); // still on its way
        }
        runtime->RunFor(0.3, 0.02);
        EXPECT_LT(glm::distance(detail->GetTransform().Position(), rest), 1e-5f);
    }
}

// The cuts come after 0.1, 0.15 and 0.2 s, all inside the 0.5 s slide. If the new movement took
// the current position as its rest, the detail would end higher after each round.
TEST_F(DetailTest, AMovementCutShortAlwaysEndsAtTheSameRestingPlace) {
    Detail* detail = HiddenDetail(Movement::UpDown);
    const Vector3 rest = detail->GetTransform().Position();
    SceneObject& object = detail->GetSceneObject();
    unit->SetGroupDetail(detail);
    for (int round = 0; round < 3; ++round) {
        runtime->RunFor(0.1 + 0.05 * round, 0.02); // part of the way down
        object.SetActive(false);
        Frame(); // hidden, the movement plays on
        object.SetActive(true);
        // The old movement jumped to its end; the new one starts a full offset above the rest.
        EXPECT_LT(glm::distance(detail->GetTransform().Position(), rest + Vector3(0, 0.75f, 0)), 1e-5f);
    }
    runtime->RunFor(0.6, 0.02);
    EXPECT_LT(glm::distance(detail->GetTransform().Position(), rest), 1e-5f);
}

// Movement is not yet permitted while the chair is being created, so a detail active from the
// start stays at its authored position and gets no tween. The flag turns on in the first frame,
// too late to move this one.
TEST_F(DetailTest, ADetailShownAtTheChairsCreationDoesNotMove) {
    auto chair = NewChair();
    Detail* detail = MakeDetail(Container(*chair, "Backrests"), "Back", true, {0}, Movement::UpDown);
    detail->GetTransform().SetLocalPosition({0, 1, 0});
    Place(std::move(chair));
    EXPECT_FALSE(detail->CanPerformMovement());
    runtime->RunFor(0.3, 0.02);
    EXPECT_EQ(detail->GetTransform().Position(), Vector3(0, 1, 0));
    EXPECT_FALSE(detail->MovementTween().IsActive());
    EXPECT_TRUE(detail->CanPerformMovement()); // from the chair's first frame on
}

// Parts carry the indices 0, 1 and 0, so pass 0 selects the first and third and pass 1 the second.
// Index 7 matches nothing, yet the call still completes the part left from pass 1, which is how a
// last pass gets closed.
TEST_F(DetailTest, EachPassCompletesThePreviousPartsInTheCallThatPreparesTheNext) {
    auto chair = NewChair();
    Detail* detail = MakeDetail(Container(*chair, "Backrests"), "Back", true, {0, 1, 0});
    Place(std::move(chair));
    Frame();
    std::vector<DetailPart*> parts = PartsOf(detail);
    struct Step {
        int index;
        std::vector<DetailPart*> prepared;
    };
    const Step steps[] = {{0, {parts[0], parts[2]}}, {1, {parts[1]}}, {7, {}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        EXPECT_EQ(Live(detail->PrepareGroupForPainting(step.index)), step.prepared);
        for (DetailPart* part : parts) {
            bool prepared =
                std::find(step.prepared.begin(), step.prepared.end(), part) != step.prepared.end();
            EXPECT_EQ(IsPaintable(part), prepared) << part->Name();
            // The detail listens to its prepared parts only, and to each just once.
            EXPECT_EQ(part->Completed.Count(), prepared ? 1u : 0u) << part->Name();
        }
    }
}

// The part list is null, not empty, until the detail has been shown, so callers must check it.
// Passes and completion do nothing in that state: the part stays on layer 3, whereas completing it
// would move it to 0.
TEST_F(DetailTest, ADetailNeverShownHasNoPartsAndTakesPartInNoPass) {
    auto chair = NewChair();
    SceneObject* backs = Container(*chair, "Backrests");
    MakeDetail(backs, "Shown", true);
    Detail* hidden = MakeDetail(backs, "Hidden", false, {0});
    Place(std::move(chair));
    Frame();
    EXPECT_EQ(hidden->Parts(), nullptr);
    EXPECT_TRUE(hidden->PrepareGroupForPainting(0).empty());
    hidden->CompleteParts();
    EXPECT_EQ(PartsOf(hidden)[0]->GetSceneObject().Layer(), 3);
}

// One warning comes from the plain detail and one from the group, which reports through the same
// Detail message and not under its own type name.
TEST_F(DetailTest, ADetailWithoutPartsWarnsInTheNameOfDetailAlsoForAGroup) {
    auto chair = NewChair();
    SceneObject* backs = Container(*chair, "Backrests");
    Object(backs, "Plain")->AddComponent<Detail>();
    Object(backs, "Group")->AddComponent<DetailsGroup>();
    Place(std::move(chair));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(Log::Contains("Velmora.Presenter.Detail: There are no parts."));
}

TEST_F(DetailsGroupTest, SubDetailsSlideInFromOppositeSidesAndTheGroupPaintsTheirParts) {
    auto chair = NewChair();
    SceneObject* arms = Container(*chair, "Armrests");
    MakeDetail(arms, "NoArms", true);
    // The group starts hidden while its sub-details are active within it, so showing the group is
    // what brings both in and starts both slides.
    SceneObject* groupObject = Object(arms, "Arms", false);
    auto* group = groupObject->AddComponent<DetailsGroup>();
    Detail* left = MakeDetail(groupObject, "Left", true, {1}, Movement::Side);
    left->sideMovementSign = -1;
    left->GetTransform().SetLocalPosition({-0.5f, 0.7f, 0});
    Detail* right = MakeDetail(groupObject, "Right", true, {1}, Movement::Side);
    right->GetTransform().SetLocalPosition({0.5f, 0.7f, 0});
    BuildingUnit* chairUnit = Place(std::move(chair));
    Frame();

    chairUnit->SetGroupDetail(group);
    // Each arm starts 0.75 further out than its rest: -0.5 - 0.75 = -1.25 on the left and 0.5 +
    // 0.75 = 1.25 on the right.
    EXPECT_NEAR(left->GetTransform().Position().x, -1.25f, 1e-5f);
    EXPECT_NEAR(right->GetTransform().Position().x, 1.25f, 1e-5f);
    EXPECT_EQ(groupObject->GetTransform().Position(), Vector3(0.0f)); // the group's own type is None
    runtime->RunFor(0.6, 0.02);
    EXPECT_NEAR(left->GetTransform().Position().x, -0.5f, 1e-5f);
    EXPECT_NEAR(right->GetTransform().Position().x, 0.5f, 1e-5f);

    ASSERT_NE(group->Parts(), nullptr);
    // The group's list joins the parts in child order, left before right. Both carry index 1, so
    // one pass prepares the pair.
    EXPECT_EQ(Live(*group->Parts()), (std::vector<DetailPart*>{PartsOf(left)[0], PartsOf(right)[0]}));
    EXPECT_EQ(group->PrepareGroupForPainting(1).size(), 2u);
}

// Slots match the group's children by position, including inactive ones, so code that walks
// Details must expect a null. Here "Bracket" takes slot 1 and keeps "Third" at slot 2.
TEST_F(DetailsGroupTest, DetailsKeepsAnEmptySlotForAChildWithoutDetailAndTheFlagSkipsIt) {
    auto chair = NewChair();
    SceneObject* groupObject = Object(Container(*chair, "Armrests"), "Arms");
    auto* group = groupObject->AddComponent<DetailsGroup>();
    Detail* first = MakeDetail(groupObject, "First", true);
    Object(groupObject, "Bracket");
    Detail* third = MakeDetail(groupObject, "Third", false);
    Place(std::move(chair));
    EXPECT_FALSE(group->CanPerformMovement());
    Frame(); // the chair's first frame sets the flag through the group

    const auto& details = group->Details();
    ASSERT_EQ(details.size(), 3u);
    EXPECT_EQ(details[0].Get(), first);
    EXPECT_EQ(details[1].Get(), nullptr);
    EXPECT_EQ(details[2].Get(), third);
    EXPECT_TRUE(group->CanPerformMovement());
    EXPECT_TRUE(first->CanPerformMovement());
    EXPECT_TRUE(third->CanPerformMovement());

    // Setting the flag on the group passes it on to every detail in the list, in both directions,
    // and steps over the null slot.
    group->SetCanPerformMovement(false);
    EXPECT_FALSE(first->CanPerformMovement());
    EXPECT_FALSE(third->CanPerformMovement());
    // Built once: a child added later gets no slot.
    MakeDetail(groupObject, "Late", true);
    EXPECT_EQ(group->Details().size(), 3u);
}

TEST_F(DetailTest, TheMovementTakesItsOffsetAndDurationFromTheChairConfiguration) {
    // This has to be written before the chair is built below, so that the chair picks up these
    // values.
    content->Write("Resources/Config/BuildingUnitData.json",
                   R"({"type": "Velmora.Model.BuildingUnitConfigDataSO", "fields": {"_data": {
                        "lightMaterial": "Materials/Light.json", "detailMovementOffset": 0.4,
                        "detailMovementTime": 1.0}}})");
    Detail* detail = HiddenDetail(Movement::BackFront);
    const Vector3 rest = detail->GetTransform().Position();
    unit->SetGroupDetail(detail);
    EXPECT_NEAR(detail->GetTransform().Position().z, rest.z + 0.4f, 1e-5f);
    // After 0.7 s a slide of the usual 0.5 s would be over, while one of 1.0 s is not. The next
    // 0.4 s bring the total to 1.1 s, past the configured end.
    runtime->RunFor(0.7, 0.02);
    EXPECT_TRUE(detail->MovementTween().IsActive()); // still under way after the default 0.5 s
    runtime->RunFor(0.4, 0.02);
    EXPECT_LT(glm::distance(detail->GetTransform().Position(), rest), 1e-5f);
}
