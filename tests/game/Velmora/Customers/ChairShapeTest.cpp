// The geometry the customers' poses stand on: how deep two turned boxes overlap, where a slanted
// part lies at a height, and what a chair made of a few boxes tells a sitter.
#include "Velmora/Presenter/ChairShape.h"
#include "Velmora/Presenter/OrientedBox.h"

#include "engine/math/Rotation.h"

#include <gtest/gtest.h>

using namespace Engine;
using Velmora::Presenter::ChairShape;
using Velmora::Presenter::OrientedBox;

namespace {

OrientedBox Box(const Vector3& centre, const Vector3& size, const Vector3& angles = Vector3(0.0f)) {
    OrientedBox box;
    box.centre = centre;
    box.half = size * 0.5f;
    const Quaternion turn = Rotation::Euler(angles);
    box.axes = {turn * Vectors::Right, turn * Vectors::Up, turn * Vectors::Forward};
    return box;
}

} // namespace

TEST(OrientedBox, PenetrationIsTheSmallestPushThatSeparatesTheBoxes) {
    struct Case {
        const char* what;
        OrientedBox a, b;
        float depth;
    };
    const OrientedBox unit = Box({0, 0, 0}, {1, 1, 1});
    const Case cases[] = {
        {"apart", unit, Box({2, 0, 0}, {1, 1, 1}), 0.0f},
        {"touching", unit, Box({1, 0, 0}, {1, 1, 1}), 0.0f},
        {"a tenth in along x", unit, Box({0.9f, 0.3f, 0}, {1, 1, 1}), 0.1f},
        {"one inside the other", unit, Box({0, 0, 0}, {0.2f, 0.2f, 0.2f}), 0.6f},
        // A cube turned 45 degrees reaches out to half its diagonal, 0.707, along x.
        {"turned, a corner in", unit, Box({1.1f, 0, 0}, {1, 1, 1}, {0, 45, 0}), 0.5f + 0.7071f - 1.1f},
        {"turned, clear of the corner", unit, Box({1.3f, 0, 0}, {1, 1, 1}, {0, 45, 0}), 0.0f},
        // An edge along x under an edge along z: only the axis across both edges (y) tells
        // whether they are apart (0.05 apart) or cross into each other (by 0.054).
        {"crossed edges apart", Box({0, 0, 0}, {1, 1, 1}, {45, 0, 0}), Box({0, 1.464f, 0}, {1, 1, 1}, {0, 0, 45}), 0.0f},
        {"crossed edges in", Box({0, 0, 0}, {1, 1, 1}, {45, 0, 0}), Box({0, 1.36f, 0}, {1, 1, 1}, {0, 0, 45}),
         1.4142f - 1.36f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(OrientedBox::Penetration(c.a, c.b), c.depth, 1e-3f) << c.what;
        EXPECT_NEAR(OrientedBox::Penetration(c.b, c.a), c.depth, 1e-3f) << c.what << ", the other way round";
    }
}

TEST(OrientedBox, TheSliceOfASlantedBoxMovesWithHeight) {
    // A board 1 high and 0.1 thick, leaning back (its top towards -z) by about 11 degrees.
    const OrientedBox board = Box({0, 0.5f, 0}, {0.6f, 1.0f, 0.1f}, {-11.3f, 0, 0});
    float lowMin = 0, lowMax = 0, highMin = 0, highMax = 0, aboveMin = 0, aboveMax = 0;
    ASSERT_TRUE(board.ZRangeAtHeight(0.2f, lowMin, lowMax));
    ASSERT_TRUE(board.ZRangeAtHeight(0.8f, highMin, highMax));
    EXPECT_NEAR(lowMax - highMax, 0.6f * std::tan(glm::radians(11.3f)), 0.01f);
    EXPECT_NEAR(lowMax - lowMin, 0.1f / std::cos(glm::radians(11.3f)), 0.01f);
    EXPECT_FALSE(board.ZRangeAtHeight(1.5f, aboveMin, aboveMax));
}

TEST(ChairShape, AChairOfBoxesTellsItsSeatBackrestArmrestsAndFloor) {
    // In the seat's frame: the seat point on the seat's top, the sitter looking along +z.
    const ChairShape chair({
        Box({0, -0.04f, 0}, {0.5f, 0.08f, 0.5f}),                  // seat, its top on the seat point
        Box({0, 0.03f, -0.02f}, {0.4f, 0.06f, 0.4f}),              // cushion on it
        Box({0, 0.4f, -0.3f}, {0.5f, 0.7f, 0.05f}, {-10, 0, 0}),   // backrest, leaning back
        Box({-0.3f, 0.22f, 0}, {0.06f, 0.04f, 0.45f}),             // armrest, left
        Box({0.3f, 0.22f, 0}, {0.06f, 0.04f, 0.45f}),              // armrest, right
        Box({-0.22f, -0.29f, 0.22f}, {0.04f, 0.42f, 0.04f}),       // a leg down to the floor
        Box({0, -0.5f, 0}, {1.0f, 0.0f, 1.0f}),                    // a flat shadow, collected or not
    });
    EXPECT_NEAR(chair.SeatTop(), 0.06f, 1e-4f);
    EXPECT_NEAR(chair.SeatFront(), 0.25f, 1e-4f);
    EXPECT_NEAR(chair.Floor(), -0.5f, 1e-4f);
    const auto low = chair.BackFront(0.2f), high = chair.BackFront(0.6f);
    ASSERT_TRUE(low && high);
    EXPECT_GT(*low, *high) << "the backrest leans back";
    EXPECT_FALSE(chair.BackFront(1.2f)) << "above the backrest";
    const auto left = chair.ArmrestTop(-1, -0.2f), right = chair.ArmrestTop(1, -0.2f);
    ASSERT_TRUE(left && right);
    EXPECT_NEAR(left->x, -0.3f, 1e-4f);
    EXPECT_NEAR(left->y, 0.24f, 1e-4f);
    EXPECT_NEAR(right->x, 0.3f, 1e-4f);

    const ChairShape stool({Box({0, -0.04f, 0}, {0.3f, 0.08f, 0.3f}), Box({0, -0.5f, 0}, {0.04f, 0.84f, 0.04f})});
    EXPECT_FALSE(stool.BackFront(0.3f));
    EXPECT_FALSE(stool.ArmrestTop(-1, 0.0f));
    EXPECT_NEAR(stool.SeatTop(), 0.0f, 1e-4f);
}
