#pragma once
// Rotation helpers with the engine's conventions: Euler angles (x pitch, y yaw, z roll) in degrees
// are applied roll first, then pitch, then yaw (q = yaw * pitch * roll); reading them back gives
// each angle in [0, 360).
#include "engine/math/Vector.h"

namespace Engine::Rotation {

Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3(x, y, z));
}
/// Euler angles of a rotation, each in [0, 360).
Vector3 ToEuler(const Quaternion& rotation);
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation whose forward (+Z) is forward and whose up is as close to up as possible.
/// A zero forward gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vectors::Up);
/// Angle between two rotations in degrees, in [0, 180].
float Angle(const Quaternion& a, const Quaternion& b);
/// Spherical interpolation the shortest way, t clamped to [0, 1].
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);
/// Turns from towards to by at most maxDegrees, never overshooting.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
/// Rotation that turns direction from onto direction to.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
/// Vector moved towards target by at most maxDistance, never overshooting.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
/// Vector linear interpolation with t clamped to [0, 1].
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);

} // namespace Engine::Rotation
