/*
 * Drops bodies over box floors and checks when they stand, fall and land. The fixture lays two
 * floors side by side at different heights, and the single test places three bodies on or above
 * them, then reads their heights after stepping the runtime. The first two frames are stepped one
 * by one to compare drops, and longer runs then let the landing and the walk off the edge play
 * out.
 */
#include "Template/FallingBody.h"
#include "support/GameFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

class Falling : public GameTests::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A floor whose top is at y = 0 over x in [-2, 2], and a lower one at y = -1 further on.
        Floor("Floor", {0.0f, -0.25f, 0.0f});
        Floor("LowFloor", {6.0f, -1.25f, 0.0f});
    }
    static void Floor(const std::string& name, Vector3 center) {
        SceneObject* floor = SceneObject::Create(name);
        floor->GetTransform().SetPosition(center);
        // The box is centred on the object, so its top lies 0.25 above the given centre: -1.25 +
        // 0.25 = -1. Its width of 4 makes LowFloor cover x from 4 to 8.
        floor->AddComponent<BoxCollider>()->size = {4.0f, 0.5f, 4.0f};
    }
    // The kinematic flag is set before FallingBody is added, so the component meets the Rigidbody
    // in its final state.
    FallingBody& Body(Vector3 position, bool kinematic = false) {
        SceneObject* object = SceneObject::Create("Body");
        object->GetTransform().SetPosition(position);
        object->AddComponent<Rigidbody>()->isKinematic = kinematic;
        return *object->AddComponent<FallingBody>();
    }
};

} // namespace

TEST_F(Falling, StandsOnGroundFallsFasterWithoutAndLandsOnTheNextFloor) {
    FallingBody& standing = Body({0.0f, 0.0f, 0.0f});
    // This starts 3 units above LowFloor's top at y = -1, high enough to be still in the air for
    // both drop measurements.
    FallingBody& falling = Body({6.0f, 2.0f, 0.0f});
    FallingBody& held = Body({20.0f, 0.0f, 0.0f}, true);
    Frame();
    EXPECT_EQ(standing.GetTransform().Position().y, 0.0f);
    const float firstDrop = 2.0f - falling.GetTransform().Position().y;
    Frame();
    // The height after the first frame is 2 - firstDrop, so subtracting the present height leaves
    // the second frame's drop alone. Heights of 1.99 and then 1.97 would give drops of 0.01 and
    // 0.02.
    const float secondDrop = 2.0f - firstDrop - falling.GetTransform().Position().y;
    EXPECT_GT(firstDrop, 0.0f);
    EXPECT_GT(secondDrop, firstDrop);
    runtime->Run(100, 0.02);
    EXPECT_FLOAT_EQ(falling.GetTransform().Position().y, -1.0f);
    // Landing must clear the speed as well as stop the body, or the next fall would not begin from
    // rest.
    EXPECT_EQ(falling._fallSpeed, 0.0f);
    EXPECT_EQ(standing.GetTransform().Position().y, 0.0f);
    EXPECT_EQ(held.GetTransform().Position().y, 0.0f); // kinematic bodies do not fall

    standing.GetTransform().SetPosition({3.0f, 0.0f, 0.0f}); // walked off the floor's edge
    runtime->Run(40, 0.02);
    // At x = 3 the body is in the gap between the floors, which end at 2 and begin at 4. A height
    // below -2 shows that LowFloor's top at -1 did not catch it.
    EXPECT_LT(standing.GetTransform().Position().y, -2.0f);
}
