/*
 * Pins the conventions that callers of the rotation and angle helpers rely on: axis signs, Euler
 * order, angle ranges and clamping at the target. Angles are in degrees, and Euler triples are
 * ordered pitch, yaw, roll. Rotations are mostly compared by the angle between them or by where
 * they send an axis, because different triples can describe the same turn.
 */
#include "engine/math/Mathf.h"
#include "engine/math/Rotation.h"
#include "support/VectorExpect.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using EngineTests::ExpectNear;

// Two Euler triples name the same rotation when they turn every axis alike.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(Rotation::Angle(a, b), 0.0f, 0.05f);
}

} // namespace

TEST(Rotation, PositiveYawTurnsForwardTowardsRight) {
    ExpectNear(Rotation::Euler(0, 90, 0) * Vectors::Forward, Vectors::Right);
    float yaw = 30.0f;
    ExpectNear(Rotation::Euler(0, yaw, 0) * Vectors::Forward,
               {std::sin(yaw * Mathf::Deg2Rad), 0.0f, std::cos(yaw * Mathf::Deg2Rad)});
    // Positive pitch looks down.
    ExpectNear(Rotation::Euler(90, 0, 0) * Vectors::Forward, {0, -1, 0});
}

TEST(Rotation, EulerAppliesRollThenPitchThenYaw) {
    // A quaternion product acts on a vector from right to left, so the roll of 10 comes first and
    // the yaw of 40 last.
    Quaternion composed = Rotation::AngleAxis(40, Vectors::Up) * Rotation::AngleAxis(20, Vectors::Right) *
                          Rotation::AngleAxis(10, Vectors::Forward);
    ExpectSameRotation(Rotation::Euler(20, 40, 10), composed);
}

TEST(Rotation, EulerRoundTripsAndReadsInZeroTo360) {
    const Vector3 cases[] = {{0, 0, 0},       {10, 20, 30},   {-10, -20, -30}, {80, 350, 5},
                             {-89, 190, 270}, {45, 720, -45}, {0, -90, 0},     {30, 180, 180}};
    for (const Vector3& angles : cases) {
        Quaternion q = Rotation::Euler(angles);
        Vector3 read = Rotation::ToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(read[i], 0.0f) << "angles " << angles.x << "," << angles.y << "," << angles.z;
            EXPECT_LT(read[i], 360.0f);
        }
        ExpectSameRotation(Rotation::Euler(read), q);
    }
    // The round trip above accepts any equivalent triple; this fixes the exact one, each negative
    // angle gaining 360.
    ExpectNear(Rotation::ToEuler(Rotation::Euler(-10, -20, -30)), {350, 340, 330}, 1e-3f);
}

TEST(Rotation, EulerAtGimbalLockStillRoundTrips) {
    for (float pitch : {90.0f, -90.0f}) {
        // At a pitch of 90 or -90, yaw and roll turn about the same line, so 30 and 20 need not be
        // read back separately.
        Quaternion q = Rotation::Euler(pitch, 30, 20);
        ExpectSameRotation(Rotation::Euler(Rotation::ToEuler(q)), q);
    }
}

TEST(Rotation, LookRotationPointsForwardAlongTheDirection) {
    Vector3 direction = glm::normalize(Vector3(1, -1, 2));
    Quaternion q = Rotation::LookRotation(direction);
    ExpectNear(q * Vectors::Forward, direction);
    EXPECT_NEAR((q * Vectors::Right).y, 0.0f, 1e-5f); // no roll
    ExpectSameRotation(Rotation::LookRotation({0, 0, 0}), IdentityRotation());
    // Straight up is parallel to the up axis, which leaves roll undefined, so only the forward
    // direction is checked.
    ExpectNear(Rotation::LookRotation({0, 1, 0}) * Vectors::Forward, {0, 1, 0});
}

TEST(Rotation, RotateTowardsAndSlerpNeverOvershoot) {
    Quaternion from = IdentityRotation();
    Quaternion to = Rotation::Euler(0, 90, 0);
    EXPECT_NEAR(Rotation::Angle(from, Rotation::RotateTowards(from, to, 30)), 30.0f, 0.01f);
    // A step of 200 exceeds the 90 degrees between the two, so it must land on the target.
    ExpectSameRotation(Rotation::RotateTowards(from, to, 200), to);
    ExpectSameRotation(Rotation::Slerp(from, to, 2.0f), to);
    EXPECT_NEAR(Rotation::Angle(from, Rotation::Slerp(from, to, 0.5f)), 45.0f, 0.01f);
}

TEST(Mathf, AngleHelpers) {
    struct Case {
        float current, target, delta;
    };
    // A half turn gives +180 from either side, and whole turns drop out: 720 to 90 is 90.
    for (Case c :
         {Case{350, 10, 20}, Case{10, 350, -20}, Case{0, 180, 180}, Case{0, -180, 180}, Case{720, 90, 90}}) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f)
            << c.current << " -> " << c.target;
    }
    // Halfway along the +20 delta from 350 is 360, which is not wrapped to 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::WrapAngle(-30), 330.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    ExpectNear(Rotation::MoveTowards({0, 0, 0}, {0, 0, 1}, 5), {0, 0, 1});
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
}
