/*
 * Checks a customer's clone, budget text, held item, seating and reactions against a small
 * template written by the fixture. Each test starts from a fresh clone in the scene, and most
 * compare transforms after the customer or an item has been given a new parent. The last test uses
 * a presenter with none of its references set, where each call must warn and leave the hierarchy
 * alone.
 */
#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "game/Velmora/Customers/CustomerFixture.h"

#include "engine/data/Assets.h"
#include "engine/math/Mathf.h"
#include "engine/data/Template.h"

using namespace Engine;
using namespace Velmora::Presenter;

namespace {

class CustomerPresenterTest : public CustomerTests::CustomerTest {
protected:
    // The base SetUp must run first because it prepares the content that the template is written
    // to. The position and 45 degree turn are away from zero, so a pose that should have been
    // reset shows up. A fatal failure here keeps googletest from running the test body, so the
    // tests use customer without checking it.
    void SetUp() override {
        CustomerTest::SetUp();
        WriteCustomerTemplate("templates/Customer.json", "Customer", "[1, 0, -2]", "[0, 45, 0]");
        source = Assets::Load<Template>("templates/Customer.json")->Root()->GetComponent<CustomerPresenter>();
        ASSERT_TRUE(source);
        customer = source->Clone();
        ASSERT_TRUE(customer);
    }
    static void ExpectZeroLocalPose(const Transform& transform) {
        EXPECT_NEAR(glm::length(transform.LocalPosition()), 0.0f, 1e-5f);
        Vector3 angles = transform.LocalEulerAngles();
        // DeltaAngle measures the short way round the circle: an angle of 359.9999 counts as
        // 0.0001 away from zero, where a plain difference would fail.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Mathf::DeltaAngle(0.0f, angles[i]), 0.0f, 1e-3f) << i;
    }

    // The component on the loaded template, from which customer is cloned.
    CustomerPresenter* source = nullptr;
    CustomerPresenter* customer = nullptr;
};

TEST_F(CustomerPresenterTest, ACloneIsANewRootObjectWithItsOwnPartsAndFreshRunTimeState) {
    source->SetBudgetAmount(75); // on the template; not authored, so not copied
    SceneObject* holder = SceneObject::Create("Holder");
    // The customer gets a parent first, so that the checks below can tell a new root object from a
    // copy that joined the same parent.
    customer->GetTransform().SetParent(&holder->GetTransform());

    CustomerPresenter* copy = customer->Clone();

    ASSERT_TRUE(copy);
    EXPECT_NE(copy, customer);
    EXPECT_EQ(copy->GetSceneObject().Parent(), nullptr);
    EXPECT_EQ(copy->GetSceneObject().GetScene(), &GetScene());
    // The copy's references must lead to its own children. A reference still pointing at the
    // original's hand, model or text would fail these ancestor checks.
    EXPECT_TRUE(copy->GetSceneObject().IsAncestorOf(copy->holdingMountPoint->GetSceneObject()));
    EXPECT_TRUE(copy->GetSceneObject().IsAncestorOf(copy->animator->GetSceneObject()));
    EXPECT_TRUE(copy->GetSceneObject().IsAncestorOf(copy->budgetText->GetSceneObject()));
    EXPECT_EQ(customer->BudgetAmount(), 0);
    EXPECT_NEAR(glm::length(copy->GetTransform().Position() - Vector3(1, 0, -2)), 0.0f, 1e-5f);
}

TEST_F(CustomerPresenterTest, TheBudgetShowsAsTheNumberASpaceAndADollarSign) {
    // Covers zero, a negative amount and the largest 32-bit int, which is shown without digit
    // separators.
    const std::pair<int, const char*> cases[] = {
        {0, "0 $"}, {250, "250 $"}, {-5, "-5 $"}, {2147483647, "2147483647 $"}};
    for (const auto& [amount, shown] : cases) {
        customer->SetBudgetAmount(amount);
        EXPECT_EQ(customer->budgetText->text, shown);
        EXPECT_EQ(customer->BudgetAmount(), amount);
    }
}

TEST_F(CustomerPresenterTest, AHeldItemSitsInTheHandsWithZeroLocalPoseAndItsWorldScale) {
    // The customer's scale of 1.5 would enlarge a held item. To keep its world scale of 2, the
    // item needs a local scale of about 1.33 under the mount.
    customer->GetTransform().SetLocalScale(Vector3(1.5f));
    customer->GetTransform().SetEulerAngles({0.0f, 120.0f, 10.0f});
    SceneObject* shelf = SceneObject::Create("Shelf");
    shelf->GetTransform().SetEulerAngles({0.0f, 33.0f, 0.0f});
    SceneObject* item = SceneObject::Create("Chair", shelf);
    item->GetTransform().SetLocalPosition({4.0f, 1.0f, 0.0f});
    item->GetTransform().SetLocalScale(Vector3(2.0f));
    SceneObject* other = SceneObject::Create("Other");

    customer->SetHoldingItem(&item->GetTransform());
    customer->SetHoldingItem(&other->GetTransform());

    EXPECT_EQ(item->Parent(), &customer->holdingMountPoint->GetSceneObject());
    ExpectZeroLocalPose(item->GetTransform());
    EXPECT_NEAR(glm::length(item->GetTransform().LossyScale() - Vector3(2.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(item->GetTransform().Position() - customer->holdingMountPoint->Position()), 0.0f,
                1e-5f);
    EXPECT_EQ(customer->GetHoldingItem(), &item->GetTransform()); // the first one held
    EXPECT_EQ(Log::Entries().size(), 0u);
}

TEST_F(CustomerPresenterTest, EmptyHandsGiveNothingWithAWarning) {
    EXPECT_EQ(customer->GetHoldingItem(), nullptr);
    // Fatal because back() on an empty log is undefined.
    ASSERT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_EQ(Log::Entries().back().text, "Velmora.Presenter.CustomerPresenter: Nothing to get.");
}

TEST_F(CustomerPresenterTest, ASeatedCustomerSitsOnTheChairsSeatPointWithZeroLocalPose) {
    SceneObject* chair = SceneObject::Create("Chair");
    chair->GetTransform().SetPosition({3.0f, 0.0f, 1.0f});
    chair->GetTransform().SetEulerAngles({0.0f, 200.0f, 0.0f});
    // With this scale the seat's local height of 0.55 becomes 0.44 in the world, so the position
    // check below fails if the chair's scale is ignored.
    chair->GetTransform().SetLocalScale(Vector3(0.8f));
    SceneObject* seat = SceneObject::Create("Seat", chair);
    seat->GetTransform().SetLocalPosition({0.0f, 0.55f, 0.1f});
    seat->GetTransform().SetLocalEulerAngles({5.0f, 0.0f, 0.0f});
    seat->AddComponent<Velmora::Component::SeatPoint>();
    auto* unit = chair->AddComponent<BuildingUnit>();
    ASSERT_TRUE(unit->SeatPoint());

    customer->FixToPint(&unit->SeatPoint()->Transform());

    EXPECT_EQ(customer->GetSceneObject().Parent(), seat);
    ExpectZeroLocalPose(customer->GetTransform());
    EXPECT_NEAR(glm::length(customer->GetTransform().Position() - seat->GetTransform().Position()), 0.0f,
                1e-5f);

    customer->OnWin(); // the reaction moves the model, never the seated root
    for (int i = 0; i < 20; ++i)
        Frame();
    ExpectZeroLocalPose(customer->GetTransform());
    // The template's Win state lifts the model by 0.3. Asking for more than 0.2 shows the reaction
    // playing without requiring that it has fully arrived.
    EXPECT_GT(customer->animator->GetTransform().LocalPosition().y, 0.2f);
}

TEST_F(CustomerPresenterTest, ReactionsPlayTheWinAndFailStates) {
    Frame();
    customer->OnWin();
    // The state is read without a frame in between, so OnWin and OnLose must switch it at once.
    EXPECT_EQ(customer->animator->CurrentState(), "Win");
    customer->OnLose();
    EXPECT_EQ(customer->animator->CurrentState(), "Fail");
    // The template names its animator states with these same strings, so changing a constant means
    // changing the content too.
    EXPECT_EQ(CustomerPresenter::winStateName, "Win");
    EXPECT_EQ(CustomerPresenter::loseStateName, "Fail");
}

TEST_F(CustomerPresenterTest, MissingPartsAreReportedInsteadOfFollowed) {
    auto* bare = SceneObject::Create("Bare")->AddComponent<CustomerPresenter>();
    SceneObject* item = SceneObject::Create("Item");
    bare->SetHoldingItem(&item->GetTransform());
    bare->SetHoldingItem(nullptr);
    bare->FixToPint(nullptr);
    bare->OnWin();
    bare->SetBudgetAmount(40);
    EXPECT_EQ(bare->GetHoldingItem(), nullptr);

    EXPECT_EQ(item->Parent(), nullptr);
    EXPECT_EQ(bare->GetSceneObject().Parent(), nullptr);
    // The amount is stored even though there is no text to show it on.
    EXPECT_EQ(bare->BudgetAmount(), 40);
    // One warning for each of the six calls on the bare presenter: two SetHoldingItem, then
    // FixToPint, OnWin, SetBudgetAmount and GetHoldingItem.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 6u);
    EXPECT_TRUE(Log::Contains(
        "Velmora.Presenter.CustomerPresenter: There is no animator on 'Bare' to play \"Win\"."));
}

} // namespace
