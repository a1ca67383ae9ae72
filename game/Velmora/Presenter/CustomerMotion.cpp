/*
 * Poses the customer's model in code, on top of the animator. OnStart records the rest pose of the
 * limbs and head parts and decides whether the customer walks in. Each late update then picks
 * walking, standing or sitting, works out angles and a model offset for it, lets a win or lose
 * reaction override some of them, and applies the result through MoveModel and the Pose methods.
 * Limb and head poses are computed from the recorded rest pose, so they do not add up from frame
 * to frame.
 */
#include "Velmora/Presenter/CustomerMotion.h"

#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Presenter/CustomerPresenter.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Rotation.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<CustomerMotion, Engine::Component> registration;

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

bool StartsWith(const std::string& name, const char* prefix) {
    return name.rfind(prefix, 0) == 0;
}

Engine::Quaternion Pitch(float degrees) {
    return Engine::Rotation::AngleAxis(degrees, Engine::Vectors::Right);
}

// Eases from 0 to 1 with no slope at either end: 0.25 gives about 0.16 and 0.5 gives 0.5. Input
// outside the range is clamped, which the callers rely on.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

void CustomerMotion::Describe(Engine::TypeBuilder<CustomerMotion>& type) {
    type.Field("walkSeconds", &CustomerMotion::walkSeconds)
        .Field("walkDistance", &CustomerMotion::walkDistance)
        .Field("stepRate", &CustomerMotion::stepRate)
        .Field("holdHeight", &CustomerMotion::holdHeight);
}

// Without a positive walkSeconds the walk counts as finished, which also avoids a division by
// zero.
float CustomerMotion::WalkProgress() const {
    return walkSeconds > 0.0f ? std::clamp(_walked / walkSeconds, 0.0f, 1.0f) : 1.0f;
}

// Returns an empty part when the model or the child is missing; the Pose methods skip parts
// without a transform.
CustomerMotion::Part CustomerMotion::Find(const std::string& name) const {
    Part part;
    Engine::Transform* model = _model.Get();
    Engine::SceneObject* object = model ? model->GetSceneObject().FindChild(name) : nullptr;
    if (!object) return part;
    part.transform = &object->GetTransform();
    part.position = object->GetTransform().LocalPosition();
    part.rotation = object->GetTransform().LocalRotation();
    return part;
}

// Must run before the first pose is applied, because the positions and rotations found here are
// taken as the rest pose.
void CustomerMotion::Collect() {
    _customer = GetComponent<CustomerPresenter>();
    Engine::Animator* animator = _customer ? _customer->animator.Get() : nullptr;
    _model = animator ? &animator->GetTransform() : nullptr;
    if (!_model) return;
    for (auto [arm, armName, handName] :
         {std::tuple{&_left, "LeftArm", "HandLeft"}, std::tuple{&_right, "RightArm", "HandRight"}}) {
        arm->arm = Find(armName);
        // With the arm at x 0.3 and the hand at 0.5, the shoulder below comes out at 2 * 0.3 - 0.5
        // = 0.1.
        arm->hand = Find(handName);
        // The arm's middle lies halfway between the shoulder and the hand.
        if (arm->arm.transform && arm->hand.transform)
            arm->shoulder = 2.0f * arm->arm.position - arm->hand.position;
    }
    _legLeft = Find("LegLeft");
    _legRight = Find("LegRight");
    if (_legLeft.transform) _kneeLeft = Find("LegLeft/Knee");
    if (_legRight.transform) _kneeRight = Find("LegRight/Knee");
    _head.clear();
    Engine::SceneObject& model = _model->GetSceneObject();
    for (size_t i = 0; i < model.ChildCount(); ++i) {
        Engine::SceneObject* child = model.Child(i);
        const std::string& name = child->Name();
        // Eyes, nose, mouth, hair and hat are siblings of the head, so they need this common
        // centre to turn with it.
        if (name == "Head") _headCentre = child->GetTransform().LocalPosition();
        if (name == "Head" || StartsWith(name, "Eye") || StartsWith(name, "Nose") ||
            StartsWith(name, "Mouth") || StartsWith(name, "Hair") || StartsWith(name, "Hat")) {
            _head.push_back(Find(name));
        }
    }
}

void CustomerMotion::OnStart() {
    Collect();
    // A customer placed free in the scene has just arrived: it walks in. One already sitting or
    // held by something does not.
    _walks = GetTransform().Parent() == nullptr && walkSeconds > 0.0f;
    _walked = 0.0f;
    _time = 0.0f;
}

void CustomerMotion::OnDisable() {
    // Takes the last offset off again, so the model is not left shifted while nothing updates it.
    MoveModel(Engine::Vector3(0.0f));
}

// Only the direct parent counts; a seat further up does not make the customer sit.
bool CustomerMotion::SitsOnASeat() const {
    Engine::Transform* parent = GetTransform().Parent();
    return parent && parent->GetSceneObject().GetComponent<Velmora::Component::SeatPoint>();
}

void CustomerMotion::MoveModel(const Engine::Vector3& offset) {
    // An offset on top of what the animator puts on the same object: the old one off, the new on.
    Engine::Transform* model = _model.Get();
    if (!model) return;
    // With the model at y 1.0 and an old offset of 0.02, a new one of 0.05 gives 1.03.
    model->SetLocalPosition(model->LocalPosition() - _modelOffset + offset);
    _modelOffset = offset;
}

// Arm and hand both hang directly under the model, so each is swung around the shoulder and turned
// by the same rotation. The pitch applies first, then the roll.
void CustomerMotion::PoseArm(Arm& arm, float pitch, float roll) {
    Engine::Transform* armTransform = arm.arm.transform.Get();
    if (!armTransform) return;
    const Engine::Quaternion turn =
        Engine::Rotation::AngleAxis(roll, Engine::Vectors::Forward) * Pitch(pitch);
    armTransform->SetLocalPosition(arm.shoulder + turn * (arm.arm.position - arm.shoulder));
    armTransform->SetLocalRotation(turn * arm.arm.rotation);
    if (Engine::Transform* hand = arm.hand.transform.Get()) {
        hand->SetLocalPosition(arm.shoulder + turn * (arm.hand.position - arm.shoulder));
        hand->SetLocalRotation(turn * arm.hand.rotation);
    }
}

// Rotations are enough here: the knee is a child of the leg and follows the hip, so its angle
// comes on top of the hip's.
void CustomerMotion::PoseLeg(Part& hip, Part& knee, float hipPitch, float kneePitch) {
    if (Engine::Transform* transform = hip.transform.Get())
        transform->SetLocalRotation(Pitch(hipPitch) * hip.rotation);
    if (Engine::Transform* transform = knee.transform.Get())
        transform->SetLocalRotation(Pitch(kneePitch) * knee.rotation);
}

// Turns every head part around the head's centre, pitch first and then yaw, so the face keeps its
// shape.
void CustomerMotion::PoseHead(float yaw, float pitch) {
    const Engine::Quaternion turn = Engine::Rotation::AngleAxis(yaw, Engine::Vectors::Up) * Pitch(pitch);
    for (Part& part : _head) {
        Engine::Transform* transform = part.transform.Get();
        if (!transform) continue;
        transform->SetLocalPosition(_headCentre + turn * (part.position - _headCentre));
        transform->SetLocalRotation(turn * part.rotation);
    }
}

void CustomerMotion::OnLateUpdate() {
    if (!_model) return;
    const float dt = Engine::Time::DeltaTime();
    _time += dt;

    Engine::Animator* walker = _customer ? _customer->animator.Get() : nullptr;
    // Without a walk state the animator is left alone, and the walk is shown by the offsets and
    // leg angles below. With one, it is started only while no walking time has been counted.
    const bool hasWalk = walker && walker->HasState(WalkStateName);
    // The animator has entered its first state by now (its start runs before any late update).
    if (_walks && hasWalk && _walked == 0.0f && walker->CurrentState() != WalkStateName)
        walker->Play(WalkStateName);
    const bool sitting = SitsOnASeat();
    // Kept to notice the frame in which the walk ends, whether its time ran out or the customer
    // was seated.
    const bool wasWalking = _walks;
    // Ends the walk for good, since only OnStart sets this flag; standing up later does not
    // restart it.
    if (sitting) _walks = false;
    if (_walks) {
        _walked += dt;
        if (_walked >= walkSeconds) _walks = false;
    }
    // Leaves the walk state only if the animator is still in it, so a reaction that has already
    // begun is not cut off.
    if (wasWalking && !_walks && hasWalk && walker->CurrentState() == WalkStateName)
        walker->Play(walker->defaultState.empty() ? std::string("Idle") : walker->defaultState);
    _pose = sitting ? Pose::Sitting : _walks ? Pose::Walking : Pose::Standing;

    const Engine::Animator* animator = _customer && _customer->animator ? _customer->animator.Get() : nullptr;
    const std::string state = animator ? animator->CurrentState() : std::string();
    const bool cheering = state == CustomerPresenter::winStateName;
    const bool failing = state == CustomerPresenter::loseStateName;
    const float reactionTime = animator ? animator->StateTime() : 0.0f;

    // Where the hands go to hold: down and forward onto the held chair's seat.
    float holdPitch = 25.0f;
    if (_left.arm.transform && _left.hand.transform) {
        // The pitch lowers the hand from shoulder height to the target: 0.2 down with an arm 0.4
        // long is asin(0.5) = 30 degrees. The clamp turns a target out of reach into 90 degrees
        // instead of an invalid number. Without a mount the target is the shoulder's own height,
        // which gives 0. The left arm is measured for both.
        const float length = glm::length(_left.hand.position - _left.shoulder);
        const Engine::Transform* mount = _customer ? _customer->holdingMountPoint.Get() : nullptr;
        const float target = mount ? mount->LocalPosition().y + holdHeight : _left.shoulder.y;
        if (length > 0.0f)
            holdPitch =
                glm::degrees(std::asin(std::clamp((_left.shoulder.y - target) / length, -1.0f, 1.0f)));
    }

    Engine::Vector3 offset(0.0f);
    // Both arms hold unless a pose or reaction below replaces these angles.
    float leftPitch = holdPitch, rightPitch = holdPitch, roll = 0.0f;
    float hipLeft = 0.0f, hipRight = 0.0f, kneeLeft = 0.0f, kneeRight = 0.0f;
    float headYaw = 0.0f, headPitch = 0.0f;

    if (_pose == Pose::Walking) {
        const float t = WalkProgress();
        // From behind its spot, slowing into it.
        offset.z = -walkDistance * (1.0f - Smooth(t));
        // stepRate is in full cycles per second, each with one swing of either leg.
        const float phase = _walked * stepRate * TwoPi;
        // Full stride up to 80 percent of the walk, half at 90 percent and none at the end, so the
        // legs reach the standing pose without a jump.
        const float stride = 1.0f - Smooth((t - 0.8f) / 0.2f); // the last steps settle
        hipLeft = 28.0f * std::sin(phase) * stride;
        hipRight = -hipLeft;
        // A knee bends only while its own hip angle is negative, so the two take turns.
        kneeLeft = 35.0f * std::max(0.0f, -std::sin(phase)) * stride;
        kneeRight = 35.0f * std::max(0.0f, std::sin(phase)) * stride;
        // The absolute value makes the body rise twice per cycle, once for each leg.
        offset.y = 0.035f * std::abs(std::sin(phase)) * stride;
        headYaw = 4.0f * std::sin(phase) * stride;
    } else if (_pose == Pose::Standing) {
        // Breathing.
        offset.y = 0.008f * std::sin(_time * 2.0f);
        // The same sine as the body's rise, so the arms move in time with the breath, about once
        // in 3.1 seconds.
        leftPitch += 2.0f * std::sin(_time * 2.0f);
        rightPitch = leftPitch;
    } else {
        // Sitting: thighs forward along the seat, shins down, hands on the lap; lifted so the hips
        // rest on the seat point and a little forward, off the backrest.
        hipLeft = hipRight = -90.0f;
        // Cancels the hip's -90 degrees, which keeps the shins upright.
        kneeLeft = kneeRight = 90.0f;
        leftPitch = rightPitch = 55.0f;
        // A hip at 0.15 gives an offset of 0.07 - 0.15 = -0.08, which brings it to 0.07; 0.15 is
        // also assumed when the left leg is missing.
        const float hipHeight = _legLeft.transform ? _legLeft.position.y : 0.15f;
        offset = Engine::Vector3(0.0f, 0.07f - hipHeight, 0.06f);
    }

    if (cheering) {
        // Arms up and waving, jumping (from the seat too).
        const float wave = std::sin(reactionTime * 3.0f * TwoPi);
        // The arms wave against each other: at the peak the left is at -93 degrees and the right
        // at -117.
        leftPitch = -105.0f + 12.0f * wave;
        rightPitch = -105.0f - 12.0f * wave;
        roll = 10.0f * wave;
        // Added to the pose's own offset, so a seated customer hops from the seat. The hops fade:
        // after one second the top is about 0.12 instead of 0.18.
        offset.y += 0.18f * std::abs(std::sin(reactionTime * 1.6f * TwoPi)) * std::exp(-0.4f * reactionTime);
        headPitch = -10.0f;
    } else if (failing) {
        // Arms hanging, head shaking no, slumped.
        leftPitch = rightPitch = 80.0f;
        // The shake dies down from 28 degrees to about 8 after two seconds.
        headYaw = 28.0f * std::sin(reactionTime * 2.4f * TwoPi) * std::exp(-0.6f * reactionTime);
        headPitch = 12.0f;
    }

    // Applied last, once the pose and the reaction have both had their say; the roll is negated
    // for the right arm so that the two mirror each other.
    MoveModel(offset);
    PoseArm(_left, leftPitch, roll);
    PoseArm(_right, rightPitch, -roll);
    PoseLeg(_legLeft, _kneeLeft, hipLeft, kneeLeft);
    PoseLeg(_legRight, _kneeRight, hipRight, kneeRight);
    PoseHead(headYaw, headPitch);
}

} // namespace Velmora::Presenter
