#pragma once
// Brings a customer to life around what the customer does, by turning the joints of its skeleton
// (CustomerSkeleton) and setting its face (CustomerFace):
// - walking in to the spot it was placed on (legs and arms swinging in turn, the body bobbing;
//   the animator in its "Walk" state meanwhile, when it has one, then back in its default state);
// - carrying: a held chair is turned side on, its back away from the camera, its seat at the
//   waist in front of the body, both hands flat on its near side, so the face stays in view;
// - sitting, once fixed to a chair's seat point: hips on the seat, thighs along it, shins down to
//   the floor, back against the backrest, hands on the armrests or the lap, all solved from the
//   chair's parts as they are (ChairShape), so any chair seats any customer;
// - the animator's "Win" (arms up, bouncing, a laughing face) and "Fail" (slumped, head shaking,
//   a cross face); hopeful otherwise.
// The customer's own transform is never moved: the walk moves the animator's object (as an offset
// on top of the animator's own), the pose its joints, the carry the holding mount.
//
// Every customer gets one (the presenter adds it); a customer without the skeleton's joints keeps
// its authored pose.
#include "Velmora/Presenter/CustomerFace.h"
#include "Velmora/Presenter/CustomerSkeleton.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/mesh/MeshBounds.h"

namespace Velmora::Presenter {

class CustomerPresenter;

class CustomerMotion : public Engine::Component {
public:
    enum class Pose { Walking, Standing, Sitting };
    /// The animator state played while walking in, when the animator has it.
    static constexpr const char* WalkStateName = "Walk";

    static void Describe(Engine::TypeBuilder<CustomerMotion>& type);

    /// The walk in: seconds of game time and how far behind its spot the customer starts.
    float walkSeconds = 1.6f;
    float walkDistance = 2.4f;
    /// Steps a second while walking.
    float stepRate = 1.8f;
    /// Where a held chair's seat is carried, above the customer's origin.
    float holdHeight = 0.95f;

    Pose CurrentPose() const { return _pose; }
    CustomerFace::Expression CurrentExpression() const { return _face.Current(); }
    /// The walk so far, 0 to 1.
    float WalkProgress() const;
    /// Poses the body for what it does now; the late update does this every frame.
    void PoseNow();

protected:
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDisable() override;

private:
    struct Fit {
        Engine::Ref<Engine::Transform> on; // the held item or the seat it was fitted to
        bool valid = false;
        // Carrying: the mount's pose in the model; sitting: the hips' place and the lean back.
        Engine::Vector3 position{0.0f};
        Engine::Quaternion rotation = Engine::IdentityRotation();
        float recline = 0.0f;
        float headPitch = 0.0f;
        Engine::Vector3 hands[2]{};
        Engine::Vector3 ankles[2]{};
        float toePitch[2]{};
    };

    void Collect();
    void MoveModel(const Engine::Vector3& offset);
    Engine::Transform* Seat() const;
    Engine::Transform* HeldItem() const;
    void FitCarry(Engine::Transform& item);
    void FitSit(Engine::Transform& seat);
    /// A mesh's bounds in the space of the joint it hangs from (the joint's rest frame).
    Engine::MeshBounds PartBounds(CustomerSkeleton::Joint joint, const char* part) const;
    float SoleHeight() const;
    void PoseLegsStanding(float swing);
    void TurnHeadTowardsCamera(float maxYaw, float pitch, float shake);

    Engine::Ref<CustomerPresenter> _customer;
    Engine::Ref<Engine::Transform> _model;
    CustomerSkeleton _skeleton;
    CustomerFace _face;
    Fit _fit;
    Engine::Vector3 _modelOffset{0.0f};
    Pose _pose = Pose::Standing;
    float _walked = 0.0f;
    float _time = 0.0f;
    bool _walks = false;
};

} // namespace Velmora::Presenter
