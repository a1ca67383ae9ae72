#pragma once
// Brings a customer to life around what the customer does: it walks in to the spot it was placed
// on (legs stepping, body bobbing, the held chair carried along; the animator in its "Walk" state
// meanwhile, when it has one, then back in its default state), stands holding the chair out in
// front, sits with bent legs resting on the seat when it is fixed to a chair's seat point, and
// shows the animator's "Win" (arms up, jumping) and "Fail" (arms hanging, head shaking) states.
// The customer's own transform is never moved: the walk and the sitting lift move the animator's
// object (as offsets on top of the animator's own), the limbs their own parts.
//
// Every customer gets one (the presenter adds it). It works on the parts found by name among the
// direct children of the animator's object: "LeftArm" with "HandLeft", "RightArm" with
// "HandRight" (an arm turns about its shoulder, the end opposite its hand), "LegLeft" and
// "LegRight" (pivots at the hips whose child "Knee" bends), and the head: "Head" and the parts
// named "Eye...", "Nose...", "Mouth...", "Hair...", "Hat..." turn about the head's centre. A part
// that is missing is simply not moved.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

#include <string>
#include <vector>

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
    float stepRate = 2.2f;
    /// Where the hands rest while holding, above the holding mount (the seat of a held chair).
    float holdHeight = 0.58f;

    Pose CurrentPose() const { return _pose; }
    /// The walk so far, 0 to 1.
    float WalkProgress() const;

protected:
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDisable() override;

private:
    struct Part {
        Engine::Ref<Engine::Transform> transform;
        Engine::Vector3 position{0.0f};
        Engine::Quaternion rotation = Engine::IdentityRotation();
    };
    struct Arm {
        Part arm;
        Part hand;
        Engine::Vector3 shoulder{0.0f};
    };

    void Collect();
    Part Find(const std::string& name) const;
    void PoseArm(Arm& arm, float pitch, float roll);
    void PoseLeg(Part& hip, Part& knee, float hipPitch, float kneePitch);
    void PoseHead(float yaw, float pitch);
    void MoveModel(const Engine::Vector3& offset);
    bool SitsOnASeat() const;

    Engine::Ref<CustomerPresenter> _customer;
    Engine::Ref<Engine::Transform> _model;
    Arm _left, _right;
    Part _legLeft, _legRight, _kneeLeft, _kneeRight;
    std::vector<Part> _head;
    Engine::Vector3 _headCentre{0.0f};
    Engine::Vector3 _modelOffset{0.0f};
    Pose _pose = Pose::Standing;
    float _walked = 0.0f;
    float _time = 0.0f;
    bool _walks = false;
};

} // namespace Velmora::Presenter
