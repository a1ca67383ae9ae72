// The shipped customers come alive: they walk in to their spot on the animator's "Walk" state,
// sit with bent legs on a seat point, and raise their arms to cheer (the poses on real chairs are
// in CustomerPoseTest).
#include "Velmora/Presenter/CustomerMotion.h"
#include "Velmora/Component/SeatPoint.h"
#include "game/Velmora/Customers/CustomerFixture.h"

#include "engine/data/Assets.h"
#include "engine/data/Template.h"

using namespace Engine;
using namespace Velmora::Presenter;

namespace {

class ShippedCustomerMotion : public CustomerTests::CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        Assets::SetContentRoot(std::string(VELMORA_SOURCE_DIR) + "/content");
        Assets::Clear();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame(0.05);
    }
};

} // namespace

TEST_F(ShippedCustomerMotion, WalkHoldSitAndCheer) {
    for (const char* path : {"templates/customers/Customer1.json", "templates/customers/Customer2.json",
                             "templates/customers/Customer3.json"}) {
        SCOPED_TRACE(path);
        auto* source = Assets::Load<Template>(path);
        ASSERT_TRUE(source && source->Root());
        CustomerPresenter* customer = source->Root()->GetComponent<CustomerPresenter>()->Clone();
        auto* motion = customer->GetComponent<CustomerMotion>();
        ASSERT_TRUE(motion) << "every customer gets its motion";
        Transform& model = customer->animator->GetTransform();
        SceneObject& modelObject = model.GetSceneObject();
        const Vector3 rest = model.LocalPosition();

        // Walking in from behind its spot, on the animator's walk; the customer itself stays put.
        Frames(2);
        EXPECT_EQ(motion->CurrentPose(), CustomerMotion::Pose::Walking);
        EXPECT_EQ(customer->animator->CurrentState(), "Walk");
        EXPECT_LT(model.LocalPosition().z, rest.z - 0.5f);
        EXPECT_EQ(customer->GetTransform().LocalPosition(), Vectors::Zero);
        Frames(40);
        EXPECT_EQ(motion->CurrentPose(), CustomerMotion::Pose::Standing);
        EXPECT_EQ(customer->animator->CurrentState(), "Idle");
        EXPECT_NEAR(model.LocalPosition().z, rest.z, 1e-3f);

        // Sitting on a bare seat point (no chair under it): thighs forward, shins down, the hips
        // above the seat point.
        SceneObject* seat = SceneObject::Create("Seat");
        seat->AddComponent<Velmora::Component::SeatPoint>();
        customer->FixToPint(&seat->GetTransform());
        Frames(1);
        EXPECT_EQ(motion->CurrentPose(), CustomerMotion::Pose::Sitting);
        const auto at = [&](const char* path) { return modelObject.FindChild(path)->GetTransform().Position(); };
        Vector3 thighAlong = glm::normalize(at("Hips/LegLeft/Knee") - at("Hips/LegLeft"));
        Vector3 shinAlong = glm::normalize(at("Hips/LegLeft/Knee/Ankle") - at("Hips/LegLeft/Knee"));
        Vector3 forward = customer->GetTransform().Rotation() * Vectors::Forward;
        EXPECT_GT(glm::dot(thighAlong, forward), 0.9f);
        EXPECT_LT(shinAlong.y, -0.9f);
        EXPECT_GT(at("Hips/LegLeft").y, seat->GetTransform().Position().y);

        // Cheering: the arms go up above the head.
        customer->OnWin();
        Frames(10);
        EXPECT_GT(at("Hips/Spine/ShoulderLeft/Elbow/Wrist/Hand").y, at("Hips/Spine/Neck/Head/Skull").y);
        EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
        Object::Destroy(seat);
        Frames(1);
    }
}
