/*
 * Builds, compares and blends quaternions, with angles in degrees, and moves or blends vectors.
 * Euler and FromToRotation go through AngleAxis, and RotateTowards through Angle and Slerp.
 * ToEuler takes apart the same order of turns that Euler puts together, so the two have to change
 * together. Axes and directions too short to normalise give the identity rotation.
 */
#include "engine/math/Rotation.h"

#include "engine/math/Mathf.h"

#include <cmath>

namespace Engine::Rotation {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    float length = glm::length(axis);
    if (length < Mathf::Epsilon) return IdentityRotation();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / length);
}

// The rightmost factor acts first: roll about Forward, then pitch about Right, then yaw about Up.
Quaternion Euler(const Vector3& degrees) {
    return AngleAxis(degrees.y, Vectors::Up) * AngleAxis(degrees.x, Vectors::Right) *
           AngleAxis(degrees.z, Vectors::Forward);
}

Vector3 ToEuler(const Quaternion& rotation) {
    // The matrix of yaw * pitch * roll has m[1][2] = -sin(pitch) (row 1, column 2).
    glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // glm stores matrices by column, so the column index comes first.
    auto at = [&](int row, int column) { return m[column][row]; };
    // Rounding can push the element just past 1, where asin would return NaN.
    float sinPitch = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw = 0.0f;
    float roll = 0.0f;
    // Each atan2 pair shares the factor cos(pitch), which cancels out. Beyond about 89.7 degrees
    // of pitch it is nearly zero and the pairs say nothing reliable.
    if (std::fabs(sinPitch) < 0.99999f) {
        yaw = std::atan2(at(0, 2), at(2, 2));
        roll = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold the roll into the yaw.
        yaw = std::atan2(-at(2, 0), at(0, 0));
    }
    // Wrapping makes negative angles positive: a pitch of -30 is returned as 330.
    return {Mathf::WrapAngle(pitch * Mathf::Rad2Deg), Mathf::WrapAngle(yaw * Mathf::Rad2Deg),
            Mathf::WrapAngle(roll * Mathf::Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    float length = glm::length(forward);
    if (length < Mathf::Epsilon) return IdentityRotation();
    Vector3 f = forward / length;
    Vector3 right = glm::cross(up, f);
    if (glm::length(right) < Mathf::Epsilon) {
        // Up parallel to forward: any perpendicular will do; prefer one built from +Z or +X.
        right = glm::cross(std::fabs(f.z) < 0.9f ? Vectors::Forward : Vectors::Right, f);
    }
    right = glm::normalize(right);
    // f and right are perpendicular unit vectors, so this is one too, and the three columns form a
    // pure rotation as quat_cast expects.
    Vector3 trueUp = glm::cross(f, right);
    glm::mat3 basis(right, trueUp, f);
    return glm::normalize(glm::quat_cast(basis));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The dot is the cosine of half the angle: 0.7071 gives 45, doubled to 90 degrees.
    float dot = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.0f * std::acos(std::min(dot, 1.0f)) * Mathf::Rad2Deg;
}

Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t) {
    t = Mathf::Clamp01(t);
    // Of to and -to, the one nearer to from gives the shorter way round.
    Quaternion target = glm::dot(from, to) < 0.0f ? -to : to;
    return glm::normalize(glm::slerp(from, target, t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    // With 90 degrees to go and maxDegrees 30, t is 1/3.
    return Slerp(from, to, maxDegrees / angle);
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    if (glm::length(from) < Mathf::Epsilon || glm::length(to) < Mathf::Epsilon) return IdentityRotation();
    Vector3 a = glm::normalize(from);
    Vector3 b = glm::normalize(to);
    float cosine = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    Vector3 axis = glm::cross(a, b);
    if (glm::length(axis) < Mathf::Epsilon) {
        if (cosine > 0.0f) return IdentityRotation();
        // Opposite directions: half a turn about any perpendicular axis.
        axis = glm::cross(std::fabs(a.x) < 0.9f ? Vectors::Right : Vectors::Up, a);
    }
    return AngleAxis(std::acos(cosine) * Mathf::Rad2Deg, axis);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 delta = target - current;
    float distance = glm::length(delta);
    // Returning target itself avoids a division by zero and ends the movement exactly there.
    if (distance <= maxDistance || distance < Mathf::Epsilon) return target;
    return current + delta / distance * maxDistance;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}

} // namespace Engine::Rotation
