/*
 * Loads each customer template found in the game's content folder and drives a clone of it through
 * what a level asks of a customer. SetUp points the asset root at the shipped content and collects
 * the template paths; the single test then walks them in one loop. Each pass checks the mount and
 * arms, the budget text, the held item and both reactions, then destroys the clone before the next
 * customer begins.
 */
#include "game/Velmora/Customers/CustomerFixture.h"

#include "engine/data/Assets.h"
#include "engine/data/Template.h"
#include "engine/math/Rotation.h"

#include <algorithm>
#include <filesystem>

using namespace Engine;
using namespace Velmora::Presenter;

namespace {

// The customers the game ships: each must work as a level's customer.
class ShippedCustomers : public CustomerTests::CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        // The base SetUp comes first, so this root replaces whatever root it chose. Clearing
        // afterwards keeps assets loaded under the former root from being served from the cache.
        Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
        Assets::Clear();
        for (const auto& entry : std::filesystem::directory_iterator(Assets::FullPath("templates/customers")))
            paths.push_back("templates/customers/" + entry.path().filename().string());
        // Directory iteration has no specified order; sorting gives the same sequence on every
        // run.
        std::sort(paths.begin(), paths.end());
    }
    std::vector<std::string> paths;
};

TEST_F(ShippedCustomers, EachHoldsSitsShowsItsBudgetAndReacts) {
    ASSERT_GE(paths.size(), 2u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto* source = Assets::Load<Template>(path);
        ASSERT_TRUE(source && source->Root());
        auto* templateCustomer = source->Root()->GetComponent<CustomerPresenter>();
        ASSERT_TRUE(templateCustomer);
        CustomerPresenter* customer = templateCustomer->Clone();
        ASSERT_TRUE(customer && customer->holdingMountPoint && customer->animator && customer->budgetText);
        EXPECT_NE(&customer->animator->GetSceneObject(),
                  &customer->GetSceneObject()); // reactions leave the seat pose alone

        // The mount lies between the hands: between the arms, in front of the body.
        Transform& mount = *customer->holdingMountPoint;
        Vector3 local = customer->GetTransform().InverseTransformPoint(mount.Position());
        SceneObject* model = &customer->animator->GetSceneObject();
        Vector3 left = model->FindChild("LeftArm")->GetTransform().LocalPosition();
        Vector3 right = model->FindChild("RightArm")->GetTransform().LocalPosition();
        EXPECT_LT(left.x, local.x);
        EXPECT_GT(right.x, local.x);
        EXPECT_GT(local.z, std::max(left.z, right.z));
        // Turning the up vector by the arm's angles gives the arm's direction. A z above 0.9
        // allows a tilt of about 25 degrees from straight ahead, as cos 25° is 0.906.
        Vector3 along =
            Rotation::Euler(model->FindChild("LeftArm")->GetTransform().LocalEulerAngles()) * Vectors::Up;
        EXPECT_GT(along.z, 0.9f); // the arms reach forward, towards the mount

        customer->SetBudgetAmount(120);
        EXPECT_EQ(customer->budgetText->text, "120 $");
        SceneObject* chair = SceneObject::Create("Chair");
        customer->SetHoldingItem(&chair->GetTransform());
        EXPECT_EQ(customer->GetHoldingItem(), &chair->GetTransform());

        Frame();
        Vector3 idle = customer->animator->GetTransform().LocalPosition();
        Vector3 idleAngles = customer->animator->GetTransform().LocalEulerAngles();
        // The idle pose is read once, so OnLose is measured against the same baseline as OnWin,
        // though it starts from wherever the win reaction left the animator. Either a shift above
        // 0.05 or a turn above 5 degrees is enough.
        for (auto react : {&CustomerPresenter::OnWin, &CustomerPresenter::OnLose}) {
            (customer->*react)();
            for (int i = 0; i < 30; ++i)
                Frame();
            Transform& pose = customer->animator->GetTransform();
            float moved = glm::length(pose.LocalPosition() - idle);
            float turned = Rotation::Angle(pose.LocalRotation(), Rotation::Euler(idleAngles));
            EXPECT_TRUE(moved > 0.05f || turned > 5.0f) << customer->animator->CurrentState();
        }
        EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
        Object::Destroy(&customer->GetSceneObject());
        // Destruction completes with the frame, so the next customer starts without this one.
        Frame();
    }
}

} // namespace
