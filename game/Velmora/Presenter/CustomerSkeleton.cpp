/*
 * Keeps a body pose as per-joint local rotations plus one hips position, and leaves the scene
 * untouched until Apply writes it out. Collect comes first, since it captures the rest offsets
 * from which positions and bone lengths are worked out. Poses then build from the hips outwards:
 * model-space setters convert through the parents' current rotations, so turning a parent later
 * also swings children already placed.
 */
#include "Velmora/Presenter/CustomerSkeleton.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Presenter {

namespace {
// Indexed by the Joint enum, so both lists must keep the same order.
constexpr const char* Paths[CustomerSkeleton::Count] = {
    "Hips",
    "Hips/Spine",
    "Hips/Spine/Neck",
    "Hips/Spine/Neck/Head",
    "Hips/Spine/ShoulderLeft",
    "Hips/Spine/ShoulderLeft/Elbow",
    "Hips/Spine/ShoulderLeft/Elbow/Wrist",
    "Hips/Spine/ShoulderRight",
    "Hips/Spine/ShoulderRight/Elbow",
    "Hips/Spine/ShoulderRight/Elbow/Wrist",
    "Hips/LegLeft",
    "Hips/LegLeft/Knee",
    "Hips/LegLeft/Knee/Ankle",
    "Hips/LegRight",
    "Hips/LegRight/Knee",
    "Hips/LegRight/Knee/Ankle",
};

const Engine::Vector3 Down(0.0f, -1.0f, 0.0f);
} // namespace

CustomerSkeleton::Joint CustomerSkeleton::Parent(Joint joint) {
    switch (joint) {
    case Hips: return Count;
    case Spine: case LegLeft: case LegRight: return Hips;
    case Neck: case ShoulderLeft: case ShoulderRight: return Spine;
    case Head: return Neck;
    case ElbowLeft: return ShoulderLeft;
    case WristLeft: return ElbowLeft;
    case ElbowRight: return ShoulderRight;
    case WristRight: return ElbowRight;
    case KneeLeft: return LegLeft;
    case AnkleLeft: return KneeLeft;
    case KneeRight: return LegRight;
    case AnkleRight: return KneeRight;
    case Count: break;
    }
    return Count;
}

// Rest offsets are read from the current local positions, so collecting after Apply has moved the
// hips would take the moved place as rest. A missing joint gets a zero offset, and the search
// continues.
bool CustomerSkeleton::Collect(Engine::Transform& model) {
    _complete = true;
    for (int i = 0; i < Count; ++i) {
        Engine::SceneObject* object = model.GetSceneObject().FindChild(Paths[i]);
        _joints[static_cast<size_t>(i)] = object ? &object->GetTransform() : nullptr;
        _rest[static_cast<size_t>(i)] = object ? object->GetTransform().LocalPosition() : Engine::Vector3(0.0f);
        if (!object) _complete = false;
    }
    Reset();
    return _complete;
}

void CustomerSkeleton::Reset() {
    _local.fill(Engine::IdentityRotation());
    _hips = _rest[Hips];
}

Engine::Quaternion CustomerSkeleton::ModelRotation(Joint joint) const {
    Engine::Quaternion rotation = _local[joint];
    // Each parent multiplies on the left, ending at Hips, whose parent is the Count sentinel.
    for (Joint up = Parent(joint); up != Count; up = Parent(up))
        rotation = _local[up] * rotation;
    return rotation;
}

Engine::Vector3 CustomerSkeleton::ModelPosition(Joint joint) const {
    if (joint == Hips) return _hips;
    const Joint parent = Parent(joint);
    return ModelPosition(parent) + ModelRotation(parent) * _rest[joint];
}

float CustomerSkeleton::BoneLength(Joint joint) const {
    switch (joint) {
    case ShoulderLeft: case ElbowLeft: case ShoulderRight: case ElbowRight:
    case LegLeft: case KneeLeft: case LegRight: case KneeRight:
        // Relies on the enum listing each limb's joints consecutively; the next joint's rest
        // offset is this bone.
        return glm::length(_rest[joint + 1]);
    default: return 0.0f;
    }
}

void CustomerSkeleton::SetModelRotation(Joint joint, const Engine::Quaternion& rotation) {
    const Joint parent = Parent(joint);
    const Engine::Quaternion above = parent == Count ? Engine::IdentityRotation() : ModelRotation(parent);
    // Removes the parent's model rotation, leaving the local part; normalizing stops rounding
    // drift.
    _local[joint] = glm::normalize(glm::inverse(above) * rotation);
}

void CustomerSkeleton::Aim(Joint joint, const Engine::Vector3& direction) {
    if (glm::length(direction) < 1e-6f) return;
    SetModelRotation(joint, Engine::Rotation::FromToRotation(Down, glm::normalize(direction)));
}

void CustomerSkeleton::Reach(Joint root, const Engine::Vector3& target, const Engine::Vector3& pole) {
    const Joint middle = static_cast<Joint>(root + 1);
    const float upper = BoneLength(root), lower = BoneLength(middle);
    const Engine::Vector3 start = ModelPosition(root);
    Engine::Vector3 toTarget = target - start;
    float distance = glm::length(toTarget);
    if (distance < 1e-5f || upper <= 0.0f || lower <= 0.0f) return;
    const Engine::Vector3 along = toTarget / distance;
    // Keeps the triangle solvable: bones of 3 and 4 allow distances from 1.001 to 6.9999, so the
    // limb never folds or stretches completely.
    distance = std::clamp(distance, std::abs(upper - lower) + 1e-3f, upper + lower - 1e-4f);
    // The bend lies in the plane of the limb and the pole.
    Engine::Vector3 bend = pole - along * glm::dot(pole, along);
    // A pole parallel to the limb gives no bend direction, so a perpendicular is substituted; the
    // next fallback covers a limb lying along Right itself.
    if (glm::length(bend) < 1e-5f) bend = glm::cross(along, Engine::Vectors::Right);
    if (glm::length(bend) < 1e-5f) bend = Engine::Vectors::Forward;
    bend = glm::normalize(bend);
    // Law of cosines for the angle at the root. Bones 3 and 4 with distance 5 give 18 / 30 = 0.6
    // and sine 0.8, placing the middle joint 1.8 along and 2.4 sideways.
    const float cosine = std::clamp((upper * upper + distance * distance - lower * lower) / (2.0f * upper * distance),
                                    -1.0f, 1.0f);
    const float sine = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
    const Engine::Vector3 upperDirection = along * cosine + bend * sine;
    const Engine::Vector3 joint = start + upperDirection * upper;
    // The root must turn first, because aiming the middle joint divides out the root's new
    // rotation.
    Aim(root, upperDirection);
    Aim(middle, start + along * distance - joint);
}

void CustomerSkeleton::Apply() const {
    for (int i = 0; i < Count; ++i) {
        Engine::Transform* joint = _joints[static_cast<size_t>(i)].Get();
        if (!joint) continue;
        // Only the hips are moved; other joints just turn, which preserves bone lengths.
        if (i == Hips) joint->SetLocalPosition(_hips);
        joint->SetLocalRotation(_local[static_cast<size_t>(i)]);
    }
}

} // namespace Velmora::Presenter
