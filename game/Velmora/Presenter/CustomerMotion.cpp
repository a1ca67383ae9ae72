/*
 * Poses a customer by code on top of its animator: walking in, standing, carrying a chair or
 * sitting in one, with reactions to a win or a loss. OnStart gathers the joints and decides
 * whether to walk; each late update advances the walk and calls PoseNow, which rebuilds the pose
 * from rest and ends with Apply. FitCarry and FitSit measure the chair once and keep the outcome
 * in _fit until the held item or the seat changes. Their positions are in the model's space, with
 * +z ahead of the customer.
 */
#include "Velmora/Presenter/CustomerMotion.h"

#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/ChairShape.h"
#include "Velmora/Presenter/CustomerPresenter.h"

#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/math/Rotation.h"
#include "engine/render/MeshFilter.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Velmora::Presenter {

namespace {
Engine::TypeRegistration<CustomerMotion, Engine::Component> registration;

using Joint = CustomerSkeleton::Joint;
using Engine::Vector3;

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
const Vector3 Down(0.0f, -1.0f, 0.0f);

// Positive swings a limb forward (a limb hangs along -y; turning about +x takes it backwards).
Engine::Quaternion Swing(float degrees) {
    return Engine::Rotation::AngleAxis(-degrees, Engine::Vectors::Right);
}
// Positive leans the spine or the head forward.
Engine::Quaternion Lean(float degrees) {
    return Engine::Rotation::AngleAxis(degrees, Engine::Vectors::Right);
}

// Eases from 0 to 1 with no speed at either end; 0.25 gives about 0.16 and 0.5 gives 0.5. The
// clamp lets callers pass times outside the range.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// In these tables index 0 is left and 1 is right, matching the side loops and the Outward signs.
constexpr Joint Shoulders[2] = {Joint::ShoulderLeft, Joint::ShoulderRight};
constexpr Joint Wrists[2] = {Joint::WristLeft, Joint::WristRight};
constexpr Joint Legs[2] = {Joint::LegLeft, Joint::LegRight};
constexpr Joint Ankles[2] = {Joint::AnkleLeft, Joint::AnkleRight};
constexpr float Outward[2] = {-1.0f, 1.0f};
} // namespace

void CustomerMotion::Describe(Engine::TypeBuilder<CustomerMotion>& type) {
    type.Field("walkSeconds", &CustomerMotion::walkSeconds)
        .Field("walkDistance", &CustomerMotion::walkDistance)
        .Field("stepRate", &CustomerMotion::stepRate)
        .Field("holdHeight", &CustomerMotion::holdHeight);
}

// A walk of zero seconds counts as finished, which also avoids dividing by zero.
float CustomerMotion::WalkProgress() const {
    return walkSeconds > 0.0f ? std::clamp(_walked / walkSeconds, 0.0f, 1.0f) : 1.0f;
}

// The animator's object is the model that gets posed; without one the other methods have nothing
// to move. Clearing _fit makes the next PoseNow measure the chair again with the newly collected
// joints.
void CustomerMotion::Collect() {
    _customer = GetComponent<CustomerPresenter>();
    Engine::Animator* animator = _customer ? _customer->animator.Get() : nullptr;
    _model = animator ? &animator->GetTransform() : nullptr;
    if (!_model) return;
    if (_skeleton.Collect(*_model)) {
        Engine::SceneObject* head = _model->GetSceneObject().FindChild("Hips/Spine/Neck/Head");
        _face.Collect(head->GetTransform());
    }
    _fit = Fit{};
}

void CustomerMotion::OnStart() {
    Collect();
    // A customer placed free in the scene has just arrived: it walks in. One already sitting or
    // held by something does not.
    _walks = GetTransform().Parent() == nullptr && walkSeconds > 0.0f;
    _walked = 0.0f;
    _time = 0.0f;
}

// Takes the walk's offset off again, so the model is not left displaced while this component is
// off.
void CustomerMotion::OnDisable() {
    MoveModel(Vector3(0.0f));
}

// Only the direct parent counts: a customer placed deeper below a seat is not treated as sitting.
Engine::Transform* CustomerMotion::Seat() const {
    Engine::Transform* parent = GetTransform().Parent();
    return parent && parent->GetSceneObject().GetComponent<Velmora::Component::SeatPoint>() ? parent : nullptr;
}

Engine::Transform* CustomerMotion::HeldItem() const {
    const Engine::Transform* mount = _customer ? _customer->holdingMountPoint.Get() : nullptr;
    return mount && mount->ChildCount() > 0 ? mount->Child(0) : nullptr;
}

void CustomerMotion::MoveModel(const Vector3& offset) {
    // An offset on top of what the animator puts on the same object: the old one off, the new on.
    Engine::Transform* model = _model.Get();
    if (!model) return;
    // With the model at z -1.0, an old offset of -1.0 and a new one of -0.8, the result is -0.8:
    // offsets replace each other and do not add up.
    model->SetLocalPosition(model->LocalPosition() - _modelOffset + offset);
    _modelOffset = offset;
}

// Gives a part's box in the frame of its joint, or an empty box when the part is not found, which
// callers replace with default sizes. The joint's value indexes JointPaths, so the first four
// joints must run from Hips to Head in this order. The part's own rotation is not applied.
Engine::MeshBounds CustomerMotion::PartBounds(Joint joint, const char* part) const {
    static const char* const JointPaths[] = {"Hips", "Hips/Spine", "Hips/Spine/Neck", "Hips/Spine/Neck/Head"};
    Engine::MeshBounds bounds;
    const Engine::Transform* model = _model.Get();
    if (!model || joint > Joint::Head) return bounds;
    const std::string path = std::string(JointPaths[joint]) + "/" + part;
    const Engine::SceneObject* object = model->GetSceneObject().FindChild(path);
    const Engine::MeshFilter* filter = object ? object->GetComponent<Engine::MeshFilter>() : nullptr;
    if (!filter) return bounds;
    const Engine::MeshBounds& mesh = filter->GetMesh()->Bounds();
    const Engine::Transform& transform = object->GetTransform();
    return {transform.LocalPosition() + mesh.min * transform.LocalScale(),
            transform.LocalPosition() + mesh.max * transform.LocalScale()};
}

float CustomerMotion::SoleHeight() const {
    // The ankle at rest, less the foot below it.
    CustomerSkeleton rest = _skeleton;
    // Resetting a copy leaves the pose being built in _skeleton untouched.
    rest.Reset();
    const Engine::SceneObject* foot =
        _model ? _model->GetSceneObject().FindChild("Hips/LegLeft/Knee/Ankle/Foot") : nullptr;
    float below = 0.08f;
    if (const auto* filter = foot ? foot->GetComponent<Engine::MeshFilter>() : nullptr)
        below = -(foot->GetTransform().LocalPosition().y +
                  filter->GetMesh()->Bounds().min.y * foot->GetTransform().LocalScale().y);
    // With the ankle resting at 0.08 and the foot reaching 0.08 below it, the sole is at 0. The
    // left foot stands for both.
    return rest.ModelPosition(Joint::AnkleLeft).y - below;
}

// Works out where the mount must go so that the chair is carried side on in front of the body, and
// where each hand rests on it. PoseNow applies the result on every pose while the chair is held.
void CustomerMotion::FitCarry(Engine::Transform& item) {
    _fit = Fit{};
    // Set before the early return below: PoseNow compares only this, so a chair without usable
    // meshes is not measured again on every frame.
    _fit.on = &item;
    const Engine::SceneObject& chair = item.GetSceneObject();
    const auto* seatPoint = chair.GetComponentInChildren<Velmora::Component::SeatPoint>();
    const Engine::Transform& seat = seatPoint ? seatPoint->GetTransform() : item;
    const ChairShape shape = ChairShape::Collect(chair, seat, &GetSceneObject());
    if (shape.IsEmpty()) return;

    // Side on, the chair's back away from the camera: a camera on the customer's right sees its
    // front and the face, the back standing beyond the far shoulder.
    float cameraSide = 1.0f;
    if (const Engine::Camera* camera = Engine::Camera::Main())
        cameraSide = GetTransform().InverseTransformPoint(camera->GetTransform().Position()).x >= 0.0f ? 1.0f : -1.0f;
    // A quarter turn takes the seat's forward direction to the customer's +x for a camera on the
    // right, and to -x for one on the left.
    const Engine::Quaternion turn = Engine::Rotation::AngleAxis(90.0f * cameraSide, Engine::Vectors::Up);

    // The box is rebuilt from turned corners because the quarter turn swaps the chair's width and
    // depth. Its coordinates are still relative to the seat point.
    Engine::MeshBounds turned;
    for (const OrientedBox& part : shape.Parts())
        for (const Vector3& corner : part.Corners())
            turned.Encapsulate(turn * corner);
    const Engine::MeshBounds torso = PartBounds(Joint::Spine, "Torso");
    const float bodyFront = (torso.IsEmpty() ? 0.11f : torso.max.z) + 0.09f;
    // The larger of two heights wins below. With holdHeight 0.9, seat top 0.05 and the sole at 0,
    // a chair reaching 0.5 down gives 0.85 against 0.56; one reaching 0.9 down gives 0.96 instead,
    // to keep its feet 0.06 up.
    const float sole = SoleHeight();
    // The seat at the waist, the chair's feet off the floor.
    const float seatHeight = std::max(holdHeight - shape.SeatTop(), sole + 0.06f - turned.min.y);
    // Centres the chair across the body and puts its nearest face at bodyFront: with a front of
    // 0.2 and a nearest point of -0.25, the seat point goes to z 0.45.
    const Vector3 seatPosition(-turned.Center().x, seatHeight, bodyFront - turned.min.z);

    // The mount (the chair's origin) from where its seat point goes.
    const Engine::Quaternion seatLocal = glm::inverse(item.Rotation()) * seat.Rotation();
    const Vector3 seatOffset = item.InverseTransformPoint(seat.Position()) * item.LossyScale();
    // The mount carries the chair's origin, but the target is given for its seat point. Undoing
    // the seat's local rotation makes the seat, not the root, end up turned by turn; subtracting
    // the rotated offset then brings the seat point to seatPosition.
    _fit.rotation = glm::normalize(turn * glm::inverse(seatLocal));
    _fit.position = seatPosition - _fit.rotation * seatOffset;

    // Each hand flat against the chair's near face, at the seat's height or the nearest height
    // where the chair has a face in front of that hand.
    std::vector<Engine::MeshBounds> parts;
    for (const OrientedBox& part : shape.Parts()) {
        Engine::MeshBounds b;
        for (const Vector3& corner : part.Corners())
            b.Encapsulate(seatPosition + turn * corner);
        parts.push_back(b);
    }
    const float seatTop = seatPosition.y + shape.SeatTop();
    for (int side = 0; side < 2; ++side) {
        const float x = Outward[side] * 0.17f;
        // This stays the hand's place if no height in the loop finds a face: level with the seat
        // top, just before the chair's nearest point.
        Vector3 hand(x, seatTop, seatPosition.z + turned.min.z - 0.05f);
        // Heights are tried outwards from just below the seat top, so the first hit is close to
        // the closest one. With the top at 0.90 the order is 0.88, 0.84, 0.92, 0.80 and so on.
        for (float step : {0.0f, -0.04f, 0.04f, -0.08f, 0.08f, -0.12f, 0.12f, -0.16f, 0.16f, 0.2f, 0.25f}) {
            const float y = seatTop - 0.02f + step;
            // Among the parts that overlap the hand's window, the one with the smallest z is
            // nearest the body. For the right hand at x 0.17 the window runs from 0.14 to 0.30,
            // the extra 0.1 being on the elbow's side.
            const Engine::MeshBounds* nearest = nullptr;
            for (const Engine::MeshBounds& b : parts)
                // Wide enough for the forearm too, which comes in from the elbow outside the hand.
                if (x - 0.03f - (side == 0 ? 0.1f : 0.0f) <= b.max.x && x + 0.03f + (side == 1 ? 0.1f : 0.0f) >= b.min.x &&
                    y - 0.05f <= b.max.y && y + 0.12f >= b.min.y && (!nearest || b.min.z < nearest->min.z))
                    nearest = &b;
            if (!nearest) continue;
            // Fingers down, the palm on the nearest face, the forearm clear of it.
            hand = Vector3(std::clamp(x, nearest->min.x, nearest->max.x),
                           std::clamp(y, nearest->min.y + 0.02f, std::max(nearest->min.y + 0.02f, nearest->max.y - 0.02f)),
                           nearest->min.z - 0.05f);
            break;
        }
        _fit.hands[side] = hand;
    }
    _fit.valid = true;
}

// Works out the seated pose in steps that build on each other: hips, recline, head, legs, then
// hands. The customer's own transform is the frame for the chair, so distances can be compared
// with the skeleton directly. It poses the shared skeleton while measuring and resets it at the
// end.
void CustomerMotion::FitSit(Engine::Transform& seat) {
    _fit = Fit{};
    _fit.on = &seat;
    const auto* unit = seat.GetSceneObject().GetComponentInParent<BuildingUnit>();
    const Engine::SceneObject& chair = unit ? unit->GetSceneObject() : seat.GetSceneObject();
    const ChairShape shape = ChairShape::Collect(chair, GetTransform(), &GetSceneObject());

    CustomerSkeleton& body = _skeleton;
    body.Reset();
    const Engine::MeshBounds pelvis = PartBounds(Joint::Hips, "Pelvis");
    const Engine::MeshBounds torso = PartBounds(Joint::Spine, "Torso");
    const float pelvisBack = pelvis.IsEmpty() ? -0.1f : pelvis.min.z;
    const float pelvisBottom = pelvis.IsEmpty() ? -0.09f : pelvis.min.y;
    const float torsoBack = torso.IsEmpty() ? -0.11f : torso.min.z;
    const float torsoTop = torso.IsEmpty() ? 0.42f : torso.max.y;
    const Vector3 legOffset = body.RestOffset(Joint::LegLeft);
    const float thigh = body.BoneLength(Joint::LegLeft), shin = body.BoneLength(Joint::KneeLeft);
    constexpr float thighRadius = 0.075f;

    const float seatTop = shape.SeatTop();
    float floor = shape.Floor();
    // A lowest point less than 0.2 below the seat top cannot serve as the floor for the feet, so a
    // usual seat height of 0.45 is assumed. Seat top 0.05 and lowest point -0.1 give a floor of
    // -0.40.
    if (floor > seatTop - 0.2f) floor = seatTop - 0.45f;
    // Hips on the seat: the thighs and the pelvis rest on its top.
    const float hipsY = std::max(seatTop + thighRadius + 0.005f - legOffset.y, seatTop - pelvisBottom + 0.005f);
    // Back as far as the backrest lets the pelvis go, yet the knees past the seat's front edge.
    float hipsZ = shape.SeatFront() + 0.05f - (legOffset.z + thigh);
    // The larger z wins, which is the one further forward. If the knees allow -0.12 but the
    // backrest is at -0.18 and the pelvis reaches 0.1 behind the hips, the hips go to -0.07.
    if (auto back = shape.BackFront(hipsY)) hipsZ = std::max(hipsZ, *back - pelvisBack + 0.01f);
    else hipsZ = std::max(hipsZ, -0.05f);

    // Lean back until the torso's back meets the backrest.
    const Vector3 spineOffset = body.RestOffset(Joint::Spine);
    float recline = 0.0f;
    // Returns the smallest gap between the torso's back and the backrest at three heights,
    // negative where they overlap. The largest float means there is no backrest at any of those
    // heights.
    const auto clearance = [&](float degrees, float z) {
        float worst = std::numeric_limits<float>::max();
        for (float h : {0.2f * torsoTop, 0.6f * torsoTop, torsoTop}) {
            const Vector3 corner = Vector3(0.0f, hipsY, z) + spineOffset + Lean(degrees) * Vector3(0.0f, h, torsoBack);
            if (auto front = shape.BackFront(corner.y)) worst = std::min(worst, corner.z - *front);
        }
        return worst;
    };
    const float upright = clearance(0.0f, hipsZ);
    // Subtracting a negative gap moves the hips forward: a gap of -0.04 shifts them by 0.04. An
    // overlap of a metre or more is left alone.
    if (upright < 0.0f && upright > -1.0f) hipsZ -= upright; // a backrest leaning over the seat
    if (upright != std::numeric_limits<float>::max()) {
        // Keeps the last whole degree that leaves 0.008 free. If -6 leaves 0.010 and -7 leaves
        // 0.005, the recline is -6; it goes no further than -32.
        for (float degrees = -1.0f; degrees >= -32.0f; degrees -= 1.0f) {
            if (clearance(degrees, hipsZ) < 0.008f) break;
            recline = degrees;
        }
    } else {
        recline = -3.0f;
    }
    // The head nods forward as far as the backrest needs; where that would be too far, the back
    // leans less.
    Engine::MeshBounds headBounds;
    if (Engine::SceneObject* head = _model->GetSceneObject().FindChild("Hips/Spine/Neck/Head")) {
        // Hair and hats among the head's active children widen this box, since they are what may
        // touch the backrest first.
        for (const auto& child : head->Children()) {
            const auto* filter = child->GetComponent<Engine::MeshFilter>();
            if (!filter || !child->ActiveSelf()) continue;
            const Engine::MeshBounds& mesh = filter->GetMesh()->Bounds();
            const Engine::Transform& t = child->GetTransform();
            headBounds.Encapsulate(t.LocalPosition() + mesh.min * t.LocalScale());
            headBounds.Encapsulate(t.LocalPosition() + mesh.max * t.LocalScale());
        }
    }
    // Finds the smallest forward nod that keeps the back of the head 0.01 clear of the backrest at
    // five heights, trying one degree at a time. The search starts by undoing half the lean, so a
    // recline of -10 starts at 5. Heights without a backrest count as clear, and 40 is returned
    // when nothing fits.
    const auto headPitchFor = [&](float lean) {
        if (headBounds.IsEmpty()) return -0.5f * lean;
        const Vector3 neck = Vector3(0.0f, hipsY, hipsZ) + spineOffset + Lean(lean) * body.RestOffset(Joint::Neck);
        const Vector3 pivot = neck + Lean(lean) * body.RestOffset(Joint::Head);
        for (float pitch = -0.5f * lean; pitch <= 40.0f; pitch += 1.0f) {
            bool clear = true;
            for (float up : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) {
                const float y = headBounds.min.y + (headBounds.max.y - headBounds.min.y) * up;
                const Vector3 back = pivot + Lean(lean + pitch) * Vector3(0.0f, y, headBounds.min.z);
                if (auto front = shape.BackFront(back.y); front && back.z < *front + 0.01f) clear = false;
            }
            if (clear) return pitch;
        }
        return 40.0f;
    };
    float headPitch = headPitchFor(recline);
    // A nod above 18 degrees is traded for a straighter back, two degrees at a time: -5 becomes
    // -3, -1 and then 0, where the loop must stop.
    while (headPitch > 18.0f && recline < 0.0f) {
        recline = std::min(0.0f, recline + 2.0f);
        headPitch = headPitchFor(recline);
    }
    // A head that sticks out behind the back (a bun, a brim) moves the sitter forward.
    for (int step = 0; step < 30 && headPitch > 18.0f; ++step) {
        // headPitchFor captures hipsZ by reference, so the next call sees the new position. Thirty
        // steps limit the shift to 0.30.
        hipsZ += 0.01f;
        headPitch = headPitchFor(recline);
    }
    _fit.position = Vector3(0.0f, hipsY, hipsZ);
    _fit.recline = recline;
    _fit.headPitch = headPitch;

    // Thighs along the seat; the shins down to the floor, forward as far as they must, or the
    // toes pointed when the floor is out of reach.
    const float ankleHeight = body.ModelPosition(Joint::AnkleLeft).y - SoleHeight(); // still at rest
    // Placing the hips now makes the leg and shoulder positions read below the seated ones; the
    // ankle height above had to be taken before this.
    body.SetHipsPosition(_fit.position);
    float footReach = 0.18f;
    if (const Engine::SceneObject* foot = _model->GetSceneObject().FindChild("Hips/LegLeft/Knee/Ankle/Foot"))
        if (const auto* filter = foot->GetComponent<Engine::MeshFilter>())
            footReach = foot->GetTransform().LocalPosition().z + filter->GetMesh()->Bounds().max.z * foot->GetTransform().LocalScale().z;
    for (int side = 0; side < 2; ++side) {
        const Vector3 knee = body.ModelPosition(Legs[side]) + Vector3(0.0f, 0.0f, thigh);
        // How far the ankle must lie below the knee for the sole to touch the floor, with the
        // thigh held level.
        const float drop = knee.y - (floor + ankleHeight);
        if (drop <= shin) {
            // The shin is the long side of a right triangle: length 0.40 and drop 0.32 put the
            // ankle 0.24 ahead of the knee. An exact fit gives a vertical shin.
            _fit.ankles[side] = knee + Vector3(0.0f, -drop, std::sqrt(std::max(0.0f, shin * shin - drop * drop)));
            _fit.toePitch[side] = 0.0f;
        } else {
            const Vector3 hang = glm::normalize(Vector3(0.0f, -1.0f, 0.08f));
            _fit.ankles[side] = knee + hang * shin;
            // Toes pointed down to the floor, as far as a foot turns.
            const float gap = drop + hang.y * shin;
            float pitch = 0.0f;
            for (; pitch < 60.0f; pitch += 2.0f) {
                const Vector3 toe = Swing(-pitch) * Vector3(0.0f, -ankleHeight, footReach);
                if (-toe.y >= ankleHeight + gap) break;
            }
            _fit.toePitch[side] = pitch;
        }
    }

    // Hands on the armrests when they are within reach, else on the lap.
    body.SetLocalRotation(Joint::Spine, Lean(recline));
    const float armLength = body.BoneLength(Joint::ShoulderLeft) + body.BoneLength(Joint::ElbowLeft);
    for (int side = 0; side < 2; ++side) {
        const Vector3 shoulder = body.ModelPosition(Shoulders[side]);
        const Vector3 lap(Outward[side] * 0.13f, hipsY + legOffset.y + thighRadius + 0.04f, hipsZ + thigh * 0.55f);
        _fit.hands[side] = lap;
        if (auto top = shape.ArmrestTop(side == 0 ? -1 : 1, hipsZ)) {
            const Vector3 rest = *top + Vector3(-Outward[side] * 0.01f, 0.035f, 0.0f);
            // The margin keeps the arm from being stretched straight: an arm of 0.50 takes an
            // armrest only when it is closer than 0.485.
            if (glm::length(rest - shoulder) < armLength * 0.97f) _fit.hands[side] = rest;
        }
    }
    // PoseNow carries on with this same skeleton and expects it at rest.
    body.Reset();
    _fit.valid = true;
}

// Swing runs from -1 to 1 and the legs take opposite signs. At 1 the left leg is 26 degrees
// forward and straight, while the right is 26 back with its knee bent by 38.
void CustomerMotion::PoseLegsStanding(float swing) {
    for (int side = 0; side < 2; ++side) {
        const float phase = side == 0 ? swing : -swing;
        _skeleton.SetLocalRotation(Legs[side], Swing(phase * 26.0f));
        // Adding 1 counts on the knee following its leg in the Joint enum.
        _skeleton.SetLocalRotation(static_cast<Joint>(Legs[side] + 1), Swing(-38.0f * std::max(0.0f, -phase)));
        _skeleton.SetModelRotation(Ankles[side], Swing(phase > 0.0f ? -8.0f * phase : 0.0f));
    }
}

// Must run after the spine is posed, as the look is measured against it. The shake is added after
// the yaw limit, so it also shows when maxYaw is 0 or there is no camera.
void CustomerMotion::TurnHeadTowardsCamera(float maxYaw, float pitch, float shake) {
    float yaw = 0.0f;
    const Engine::Camera* camera = Engine::Camera::Main();
    if (camera && _model) {
        const Vector3 headModel = _skeleton.ModelPosition(Joint::Head);
        const Vector3 toCamera = _model->InverseTransformPoint(camera->GetTransform().Position()) - headModel;
        // In the spine's frame, so a lean does not turn the look.
        const Vector3 local = glm::inverse(_skeleton.ModelRotation(Joint::Spine)) * toCamera;
        // A camera beside or behind the spine leaves the head straight instead of snapping it to
        // one side.
        if (local.z > 0.05f) yaw = std::clamp(glm::degrees(std::atan2(local.x, local.z)), -maxYaw, maxYaw);
    }
    // The turn is shared between two joints so the neck bends too: a yaw of 35 becomes 14 here and
    // 21 at the head.
    _skeleton.SetLocalRotation(Joint::Neck, Engine::Rotation::AngleAxis((yaw + shake) * 0.4f, Engine::Vectors::Up));
    _skeleton.SetLocalRotation(Joint::Head, Engine::Rotation::AngleAxis((yaw + shake) * 0.6f, Engine::Vectors::Up) *
                                                Lean(pitch));
}

void CustomerMotion::OnLateUpdate() {
    if (!_model) return;
    const float dt = Engine::Time::DeltaTime();
    _time += dt;

    Engine::Animator* walker = _customer ? _customer->animator.Get() : nullptr;
    // The walk state is optional: without it the legs are still swung by PoseNow, and the animator
    // is left as it is.
    const bool hasWalk = walker && walker->HasState(WalkStateName);
    // The animator has entered its first state by now (its start runs before any late update).
    if (_walks && hasWalk && _walked == 0.0f && walker->CurrentState() != WalkStateName)
        walker->Play(WalkStateName);
    // Being seated ends the walk at once, however much of it remains.
    const bool sitting = Seat() != nullptr;
    const bool wasWalking = _walks;
    if (sitting) _walks = false;
    if (_walks) {
        _walked += dt;
        if (_walked >= walkSeconds) _walks = false;
    }
    // Runs only on the frame the walk ends, and only if the animator is still in the walk state,
    // so a reaction that has already begun is not cut short.
    if (wasWalking && !_walks && hasWalk && walker->CurrentState() == WalkStateName)
        walker->Play(walker->defaultState.empty() ? std::string("Idle") : walker->defaultState);
    PoseNow();
}

// Builds the pose for the current moment without advancing any clock. The order matters: base pose
// first, then reactions on top, then the arms, then the head.
void CustomerMotion::PoseNow() {
    if (!_model) return;
    _pose = Seat() ? Pose::Sitting : _walks ? Pose::Walking : Pose::Standing;

    const Engine::Animator* animator = _customer ? _customer->animator.Get() : nullptr;
    const std::string state = animator ? animator->CurrentState() : std::string();
    // Reactions are read from the animator's state name, and its state time drives their timing,
    // so no separate flag has to be kept in step.
    const bool cheering = state == CustomerPresenter::winStateName;
    const bool failing = state == CustomerPresenter::loseStateName;
    const float reactionTime = animator ? animator->StateTime() : 0.0f;
    const float react = (cheering || failing) ? Smooth(reactionTime / 0.35f) : 0.0f;
    _face.Show(cheering ? CustomerFace::Expression::Happy
                        : failing ? CustomerFace::Expression::Cross : CustomerFace::Expression::Hopeful);

    Vector3 offset(0.0f);
    float swing = 0.0f;
    if (_pose == Pose::Walking) {
        const float t = WalkProgress();
        // From behind its spot, slowing into it.
        offset.z = -walkDistance * (1.0f - Smooth(t));
        // One cycle of the phase is two steps, one for each leg. The absolute sine below therefore
        // lifts the body twice per cycle, once for each step.
        const float phase = _walked * stepRate * TwoPi;
        // Full stride until 80 percent of the walk, then fading: at 90 percent it is 0.5, and at
        // the end the legs are together.
        const float stride = 1.0f - Smooth((t - 0.8f) / 0.2f); // the last steps settle
        swing = std::sin(phase) * stride;
        offset.y = 0.03f * std::abs(std::sin(phase)) * stride;
    }
    MoveModel(offset);
    // The model has been moved by now, so a customer with an incomplete skeleton still glides to
    // its place, just without limb poses.
    if (!_skeleton.IsComplete()) return;

    CustomerSkeleton& body = _skeleton;
    body.Reset();
    Engine::Transform* held = _pose == Pose::Sitting ? nullptr : HeldItem();
    Engine::Transform* mount = _customer ? _customer->holdingMountPoint.Get() : nullptr;
    Engine::Transform* fitOn = _pose == Pose::Sitting ? Seat() : held;
    // Measuring the chair is the costly part, so it happens only when the target is a different
    // object.
    if (fitOn && (_fit.on.Get() != fitOn)) {
        if (_pose == Pose::Sitting) FitSit(*fitOn);
        else FitCarry(*fitOn);
    }
    // Forgetting the fit here means the same chair is measured anew if it is let go and picked up
    // again.
    if (!fitOn) _fit = Fit{};
    const float breath = std::sin(_time * 2.0f);
    Vector3 hands[2];
    Vector3 poles[2];
    // Where the fingers point: forward and a little down, over an edge or an armrest.
    Vector3 fingers[2] = {glm::normalize(Vector3(0.0f, -0.35f, 1.0f)), glm::normalize(Vector3(0.0f, -0.35f, 1.0f))};
    // While this is false the arms keep plain joint rotations; once true, hands, poles and fingers
    // must be filled for both sides.
    bool reach = false;

    if (_pose == Pose::Sitting && _fit.valid) {
        body.SetHipsPosition(_fit.position);
        body.SetLocalRotation(Joint::Spine, Lean(_fit.recline + 0.6f * breath));
        for (int side = 0; side < 2; ++side) {
            const Vector3 knee = body.ModelPosition(Legs[side]) + Vector3(0.0f, 0.0f, body.BoneLength(Legs[side]));
            // The hips were placed above, so the leg is solved from its seated position. The last
            // argument points from the hip ahead and slightly up, towards where the knee should
            // be.
            body.Reach(Legs[side], _fit.ankles[side], knee - body.ModelPosition(Legs[side]) + Vector3(0, 0.01f, 0));
            body.SetModelRotation(Ankles[side], Swing(-_fit.toePitch[side]));
            hands[side] = _fit.hands[side];
            poles[side] = Vector3(Outward[side] * 0.8f, -0.3f, -1.0f);
        }
        reach = true;
    } else {
        // Shorter steps behind a carried chair, so the knees stay clear of its legs and rockers.
        PoseLegsStanding(held ? 0.6f * swing : swing);
        body.SetLocalRotation(Joint::Spine, Lean(0.8f * breath));
        if (held && mount && _fit.valid) {
            // Written on every pose, since the mount is what carries the chair while the body
            // breathes and walks.
            mount->SetLocalPosition(_fit.position);
            mount->SetLocalRotation(_fit.rotation);
            for (int side = 0; side < 2; ++side) {
                hands[side] = _fit.hands[side];
                poles[side] = Vector3(Outward[side] * 0.7f, -1.0f, -0.4f);
                fingers[side] = glm::normalize(Vector3(-Outward[side] * 0.3f, -1.0f, 0.15f));
            }
            reach = true;
        } else {
            // Empty hands swing against the legs.
            for (int side = 0; side < 2; ++side) {
                // The sign is the reverse of the leg's, so the left arm goes forward with the
                // right leg.
                const float phase = side == 0 ? -swing : swing;
                body.SetLocalRotation(Shoulders[side], Swing(24.0f * phase) *
                                                           Engine::Rotation::AngleAxis(Outward[side] * 6.0f,
                                                                                       Engine::Vectors::Forward));
                body.SetLocalRotation(static_cast<Joint>(Shoulders[side] + 1), Swing(12.0f + 10.0f * std::max(0.0f, phase)));
            }
        }
    }

    // The reactions, eased in over their first moments.
    float headPitch = _pose == Pose::Sitting && _fit.valid ? _fit.headPitch : 0.0f;
    float shake = 0.0f;
    if (cheering) {
        // The hop fades with time, and the absolute sine keeps it from dipping below the starting
        // height.
        const float bounce = std::abs(std::sin(reactionTime * 1.7f * TwoPi)) * std::exp(-0.35f * reactionTime);
        Vector3 hips = body.ModelPosition(Joint::Hips);
        hips.y += react * (_pose == Pose::Sitting ? 0.05f : 0.12f) * bounce;
        // The hips are raised before the shoulders are read, so the arms rise with the body.
        body.SetHipsPosition(hips);
        const float wave = std::sin(reactionTime * 3.0f * TwoPi);
        for (int side = 0; side < 2; ++side) {
            const Vector3 shoulder = body.ModelPosition(Shoulders[side]);
            // Up in a V; forward of the shoulders in a chair, clear of its back and wings.
            const Vector3 reachUp = _pose == Pose::Sitting ? Vector3(Outward[side] * (0.16f + 0.04f * wave), 0.4f, 0.24f)
                                                           : Vector3(Outward[side] * (0.3f + 0.05f * wave), 0.45f, 0.1f);
            const Vector3 up = shoulder + body.ModelRotation(Joint::Spine) * reachUp;
            // Starts from the hand's current target, or from a point near the hanging hand if the
            // arms were only rotated, so the blend does not jump.
            const Vector3 from = reach ? hands[side] : shoulder + Vector3(Outward[side] * 0.08f, -0.5f, 0.05f);
            hands[side] = glm::mix(from, up, react);
            poles[side] = _pose == Pose::Sitting ? Vector3(Outward[side] * 0.6f, -0.2f, 1.0f)
                                                 : Vector3(Outward[side], -0.2f, -0.6f);
            fingers[side] = glm::normalize(glm::mix(fingers[side], glm::normalize(up - shoulder), react));
        }
        reach = true;
        // A seated head keeps the pitch that FitSit found to clear the backrest.
        if (_pose != Pose::Sitting) headPitch -= 12.0f * react;
    } else if (failing) {
        // Adds the slump to the lean already set, and comes before the shoulders are read so the
        // hands follow it.
        body.SetLocalRotation(Joint::Spine, body.LocalRotation(Joint::Spine) * Lean(20.0f * react));
        for (int side = 0; side < 2; ++side) {
            const Vector3 shoulder = body.ModelPosition(Shoulders[side]);
            Vector3 slump = shoulder + Vector3(Outward[side] * 0.04f, -0.55f, 0.08f);
            if (_pose == Pose::Sitting) {
                const Vector3 knee = body.ModelPosition(Legs[side]) + Vector3(0.0f, 0.1f, body.BoneLength(Legs[side]) - 0.08f);
                slump = knee;
            }
            const Vector3 from = reach ? hands[side] : shoulder + Vector3(Outward[side] * 0.08f, -0.5f, 0.05f);
            hands[side] = glm::mix(from, slump, react);
            poles[side] = Vector3(Outward[side] * 0.6f, -0.5f, -1.0f);
        }
        reach = true;
        headPitch += 12.0f * react;
        shake = 24.0f * std::sin(reactionTime * 2.2f * TwoPi) * std::exp(-0.5f * reactionTime) * react;
    }
    if (reach) {
        for (int side = 0; side < 2; ++side) {
            // The hand's middle lies a hand's half length past the wrist.
            body.Reach(Shoulders[side], hands[side] - fingers[side] * 0.04f, poles[side]);
            // A resting hand hangs along -y, so the turn from Down to the finger direction gives
            // its rotation in model space. It follows Reach, which moves the joints above the
            // wrist.
            body.SetModelRotation(Wrists[side], Engine::Rotation::FromToRotation(Down, fingers[side]));
        }
    }
    // A walking customer looks straight ahead; otherwise the head follows the camera by up to 35
    // degrees.
    TurnHeadTowardsCamera(_pose == Pose::Walking ? 0.0f : 35.0f, headPitch, shake);
    body.Apply();
}

} // namespace Velmora::Presenter
