/*
 * Loads each customer template found in the game's content folder and runs a clone of it through
 * what a level asks of a customer. The parts and joints are checked first, because the later steps
 * reach the hand and the text through them. Then the clone shows a budget, takes a chair and plays
 * both reactions, with frames in between so that the body can move. A new template in the folder
 * is covered without a change here.
 */
#include "Velmora/Presenter/CustomerSkeleton.h"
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
        // The base set-up runs first and the content root is changed after it. Clearing the assets
        // then keeps anything loaded under the earlier root from being served again.
        CustomerTest::SetUp();
        Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
        Assets::Clear();
        for (const auto& entry : std::filesystem::directory_iterator(Assets::FullPath("templates/customers")))
            paths.push_back("templates/customers/" + entry.path().filename().string());
        // Directory order is unspecified, so sorting keeps the runs and their failure messages in
        // a steady order.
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

        // A skeleton to pose, a face to change, a mount that moves with the body.
        SceneObject* model = &customer->animator->GetSceneObject();
        Velmora::Presenter::CustomerSkeleton skeleton;
        EXPECT_TRUE(skeleton.Collect(model->GetTransform()));
        for (const char* part : {"MouthLeft", "MouthMiddle", "MouthRight", "MouthOpen", "BrowLeft", "BrowRight",
                                 "EyeLeft", "EyeRight", "Skull"})
            EXPECT_TRUE(model->FindChild(std::string("Hips/Spine/Neck/Head/") + part)) << part;
        EXPECT_TRUE(model->IsAncestorOf(customer->holdingMountPoint->GetSceneObject()));

        customer->SetBudgetAmount(120);
        EXPECT_EQ(customer->budgetText->text, "120 $");
        SceneObject* chair = SceneObject::Create("Chair");
        customer->SetHoldingItem(&chair->GetTransform());
        EXPECT_EQ(customer->GetHoldingItem(), &chair->GetTransform());

        // The hands need frames to reach the chair before their position is taken as the starting
        // point.
        Frame();
        Frame();
        // Each reaction moves the body visibly: the hands leave the chair.
        const auto hand = [&] {
            return model->FindChild("Hips/Spine/ShoulderLeft/Elbow/Wrist/Hand")->GetTransform().Position();
        };
        const Vector3 holding = hand();
        for (auto react : {&CustomerPresenter::OnWin, &CustomerPresenter::OnLose}) {
            (customer->*react)();
            for (int i = 0; i < 30; ++i)
                Frame();
            // Both reactions are compared with the holding pose, not with each other, although the
            // loss begins where the win left off.
            EXPECT_GT(glm::length(hand() - holding), 0.15f) << customer->animator->CurrentState();
        }
        EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
        Object::Destroy(&customer->GetSceneObject());
        Frame();
    }
}

} // namespace
