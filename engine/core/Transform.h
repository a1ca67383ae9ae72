#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the world pose that
// follows from the parents. The world matrix and rotation are kept until the object's own pose, an
// ancestor's pose or its place in the hierarchy changes (a dirty flag that spreads down).
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Engine {

template <class T>
class TypeBuilder;

enum class Space { Self, World };

class Transform : public Component {
public:
    Transform();
    /// Content authors the local pose: "position", "rotation" (Euler angles), "scale".
    static void Describe(TypeBuilder<Transform>& type);

    const Vector3& LocalPosition() const { return _localPosition; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& position) {
        _localPosition = position;
        MarkWorldDirty();
    }
    void SetLocalRotation(const Quaternion& rotation);
    void SetLocalScale(const Vector3& scale) {
        _localScale = scale;
        MarkWorldDirty();
    }
    /// Local Euler angles, each in [0, 360).
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    Vector3 Position() const;
    Quaternion Rotation() const;
    /// World scale, ignoring the skew that rotated, non-uniformly scaled parents would add.
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    /// World Euler angles, each in [0, 360).
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    /// Sets the world position and rotation together.
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    void SetLocalPose(const Vector3& position, const Quaternion& rotation);

    Vector3 Forward() const;
    Vector3 Up() const;
    Vector3 Right() const;

    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;

    /// Moves by offset, in the object's own axes (Space::Self) or the world's.
    void Translate(const Vector3& offset, Space space = Space::Self);
    /// Turns by Euler angles, about the object's own axes or the world's.
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    /// Turns about a world axis through a world point, moving and turning the object.
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    /// Turns so that forward points at target and up is as close to worldUp as it can be.
    void LookAt(const Vector3& target, const Vector3& worldUp = Vectors::Up);

    // Hierarchy, forwarded to the scene object
    Transform* Parent() const;
    size_t ChildCount() const;
    Transform* Child(size_t index) const;
    void SetParent(Transform* parent, bool keepWorldPose = true);

    /// The world pose must be computed afresh for this object and everything below it (the
    /// hierarchy calls it when the object moves to another parent).
    void MarkWorldDirty();

    /// Rises whenever any transform's world pose may have changed, so caches of world-space data
    /// (the collider tree) know when to look again.
    static uint64_t PoseRevision();
    /// Rises each time this object's world pose is computed afresh; while WorldPoseDirty() is
    /// false and this stays put, the world pose has not changed.
    uint64_t WorldRevision() const { return _worldRevision; }
    bool WorldPoseDirty() const { return _worldDirty; }
    /// Watched transforms (those of colliders in queries) also raise WatchedPoseRevision when
    /// their world pose goes stale, so a cache of them need not look at each one to learn that
    /// none moved. Counted: each WatchPose(true) is undone by one WatchPose(false).
    void WatchPose(bool watch);
    static uint64_t WatchedPoseRevision();

private:
    void RefreshWorld() const;

    Vector3 _localPosition{0.0f};
    Quaternion _localRotation = IdentityRotation();
    Vector3 _localScale{1.0f};
    // Clean implies a clean parent: a dirty transform has only dirty descendants, so marking
    // stops at the first one that is dirty already.
    mutable bool _worldDirty = true;
    mutable Matrix4 _world{1.0f};
    mutable Quaternion _worldRotation = IdentityRotation();
    mutable uint64_t _worldRevision = 0;
    uint32_t _poseWatchers = 0;
};

} // namespace Engine
