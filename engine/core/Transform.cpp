/*
 * Stores each pose as local position, rotation and scale, and derives the world pose only when
 * something asks for it. Setters of world values convert through the parent into local ones, and a
 * change ends in MarkWorldDirty, which spreads staleness down through the children. Reads of the
 * world matrix or rotation go the other way: RefreshWorld brings the parents up to date first,
 * then this transform. Two counters shared by all transforms let caches notice movement without
 * comparing poses.
 */
#include "engine/core/Transform.h"

#include "engine/core/TypeInfo.h"
#include "engine/math/Rotation.h"

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>

namespace Engine {

namespace {
TypeRegistration<Transform, Component> registration;
// Atomic because painting workers read world poses while the main thread may move objects.
std::atomic<uint64_t> poseRevision{0};
std::atomic<uint64_t> watchedPoseRevision{0};
} // namespace

uint64_t Transform::PoseRevision() {
    return poseRevision.load(std::memory_order_relaxed);
}

uint64_t Transform::WatchedPoseRevision() {
    return watchedPoseRevision.load(std::memory_order_relaxed);
}

// An unmatched false is ignored at zero, which keeps the unsigned count from wrapping to a huge
// value and leaving the pose watched.
void Transform::WatchPose(bool watch) {
    if (watch) {
        ++_poseWatchers;
    } else if (_poseWatchers > 0) {
        --_poseWatchers;
    }
}

Transform::Transform() {
    MarkPassive();
}

void Transform::Describe(TypeBuilder<Transform>& type) {
    type.Property<Vector3>("position", &Transform::LocalPosition, &Transform::SetLocalPosition)
        .Property<Quaternion>("rotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
        .Property<Vector3>("scale", &Transform::LocalScale, &Transform::SetLocalScale);
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    // A root's world rotation is a plain copy of this value, so it has to be of unit length here.
    _localRotation = glm::normalize(rotation);
    MarkWorldDirty();
}

void Transform::MarkWorldDirty() {
    // Counted before the early return: a transform that is dirty already still moves again.
    poseRevision.fetch_add(1, std::memory_order_relaxed);
    // Two moves with no refresh between them raise the pose revision twice for this transform, but
    // the watched one once at most.
    if (_worldDirty) return;
    _worldDirty = true;
    // A clean pose going stale is the only way a world pose changes (a dirty one has dirty
    // descendants and is computed afresh before use), so watchers hear of every change here.
    if (_poseWatchers > 0) watchedPoseRevision.fetch_add(1, std::memory_order_relaxed);
    if (!IsAttached()) return;
    for (const auto& child : GetSceneObject().Children())
        child->GetTransform().MarkWorldDirty();
}

void Transform::RefreshWorld() const {
    if (!_worldDirty) return;
    // The rightmost factor acts first: scale, then rotation, then translation. With position
    // (1,0,0), no rotation and scale 2, the local point (1,0,0) lands at (3,0,0).
    Matrix4 local = glm::translate(Matrix4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(Matrix4(1.0f), _localScale);
    if (Transform* parent = Parent()) {
        // Must come before the parent's fields are read. It also keeps the rule that a clean
        // transform has a clean parent, on which the early return in MarkWorldDirty depends.
        parent->RefreshWorld();
        _world = parent->_world * local;
        _worldRotation = glm::normalize(parent->_worldRotation * _localRotation);
    } else {
        _world = local;
        _worldRotation = _localRotation;
    }
    _worldDirty = false;
    ++_worldRevision;
}

Vector3 Transform::LocalEulerAngles() const {
    return Rotation::ToEuler(_localRotation);
}

void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    _localRotation = Rotation::Euler(degrees);
    MarkWorldDirty();
}

Transform* Transform::Parent() const {
    SceneObject* parent = IsAttached() ? GetSceneObject().Parent() : nullptr;
    return parent ? &parent->GetTransform() : nullptr;
}

size_t Transform::ChildCount() const {
    return IsAttached() ? GetSceneObject().ChildCount() : 0;
}

Transform* Transform::Child(size_t index) const {
    SceneObject* child = IsAttached() ? GetSceneObject().Child(index) : nullptr;
    return child ? &child->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    GetSceneObject().SetParent(parent ? &parent->GetSceneObject() : nullptr, keepWorldPose);
}

Matrix4 Transform::LocalToWorldMatrix() const {
    RefreshWorld();
    return _world;
}

Matrix4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

// Needs only the parent's matrix, so this transform's own dirty flag and WorldRevision stay as
// they were. An unrotated root parent at (10,0,0) with scale 2 and a local position of (1,0,0)
// give (12,0,0).
Vector3 Transform::Position() const {
    Transform* parent = Parent();
    return parent ? parent->TransformPoint(_localPosition) : _localPosition;
}

Quaternion Transform::Rotation() const {
    RefreshWorld();
    return _worldRotation;
}

// Multiplies axis by axis up to the root on each call: a root parent of (2,1,1) and a local scale
// of (3,1,1) give (6,1,1).
Vector3 Transform::LossyScale() const {
    Transform* parent = Parent();
    return parent ? parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const Vector3& position) {
    Transform* parent = Parent();
    _localPosition = parent ? parent->InverseTransformPoint(position) : position;
    MarkWorldDirty();
}

void Transform::SetRotation(const Quaternion& rotation) {
    Transform* parent = Parent();
    // Cancels the parent's turn: under a parent turned 90 degrees about an axis, a wanted 120
    // about the same axis is stored as 30.
    _localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
    MarkWorldDirty();
}

Vector3 Transform::EulerAngles() const {
    return Rotation::ToEuler(Rotation());
}

void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(Rotation::Euler(degrees));
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

void Transform::SetLocalPose(const Vector3& position, const Quaternion& rotation) {
    _localPosition = position;
    SetLocalRotation(rotation); // marks the world pose dirty
}

Vector3 Transform::Forward() const {
    return Rotation() * Vectors::Forward;
}
Vector3 Transform::Up() const {
    return Rotation() * Vectors::Up;
}
Vector3 Transform::Right() const {
    return Rotation() * Vectors::Right;
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return Vector3(LocalToWorldMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return Vector3(WorldToLocalMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::TransformDirection(const Vector3& direction) const {
    return Rotation() * direction;
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return glm::inverse(Rotation()) * direction;
}

void Transform::Translate(const Vector3& offset, Space space) {
    // The offset is turned but not scaled, so one of length 1 moves the object one world unit even
    // at scale 2.
    SetPosition(Position() + (space == Space::Self ? Rotation() * offset : offset));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    Quaternion turn = Rotation::Euler(eulerDegrees);
    if (space == Space::Self) {
        // The right factor of a quaternion product acts first, so a turn on the right is about the
        // object's own axes and one on the left about the world's.
        SetLocalRotation(_localRotation * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion turn = Rotation::AngleAxis(degrees, axis);
    // SetPosition leaves the rotation alone, so the next line still reads the old one. Half a turn
    // about the y axis through the origin takes (1,0,0) to (-1,0,0).
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 direction = target - Position();
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(Rotation::LookRotation(direction, worldUp));
}

} // namespace Engine
