#pragma once
// The joints of a customer's body: plain transforms under its model, each with the meshes of its
// limb below it, posed by turning them (no skinning). Poses are set in the model's own space
// (where the customer stands at the origin and looks along +z) and written to the transforms at
// once by Apply. Limbs hang along -y from their joints; the spine and the neck rise along +y.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

#include <array>

namespace Velmora::Presenter {

class CustomerSkeleton {
public:
    enum Joint {
        Hips, Spine, Neck, Head,
        ShoulderLeft, ElbowLeft, WristLeft, ShoulderRight, ElbowRight, WristRight,
        LegLeft, KneeLeft, AnkleLeft, LegRight, KneeRight, AnkleRight,
        Count
    };

    /// Finds the joints by name under model ("Hips", "Hips/Spine", ...); true when all are there.
    bool Collect(Engine::Transform& model);
    bool IsComplete() const { return _complete; }

    /// Back to the rest pose: the hips where authored, every joint unturned.
    void Reset();
    void SetHipsPosition(const Engine::Vector3& position) { _hips = position; }
    Engine::Vector3 HipsRestPosition() const { return _rest[Hips]; }
    /// The joint's turn relative to its parent joint.
    void SetLocalRotation(Joint joint, const Engine::Quaternion& rotation) { _local[joint] = rotation; }
    const Engine::Quaternion& LocalRotation(Joint joint) const { return _local[joint]; }
    /// Turns the joint so that its limb points along direction (model space).
    void Aim(Joint joint, const Engine::Vector3& direction);
    /// Turns the joint to this rotation in model space.
    void SetModelRotation(Joint joint, const Engine::Quaternion& rotation);
    /// Bends a limb of two bones (shoulder, elbow, wrist or leg, knee, ankle) so that its end
    /// reaches target, the middle joint bending towards pole; a target out of reach is reached
    /// for with the limb straight.
    void Reach(Joint root, const Engine::Vector3& target, const Engine::Vector3& pole);

    Engine::Vector3 ModelPosition(Joint joint) const;
    Engine::Quaternion ModelRotation(Joint joint) const;
    /// From the joint to the next one down the limb.
    float BoneLength(Joint joint) const;
    /// The joint's offset from its parent at rest.
    Engine::Vector3 RestOffset(Joint joint) const { return _rest[joint]; }

    /// Writes the pose to the joints' transforms.
    void Apply() const;

private:
    static Joint Parent(Joint joint);

    std::array<Engine::Ref<Engine::Transform>, Count> _joints;
    std::array<Engine::Vector3, Count> _rest{};
    std::array<Engine::Quaternion, Count> _local{};
    Engine::Vector3 _hips{0.0f};
    bool _complete = false;
};

} // namespace Velmora::Presenter
