// Every shipped customer with every shipped chair: carried in front with the face in view of the
// order camera, and seated on the seat, feet down, back to the backrest, with no limb inside the
// chair. The poses are fitted from the chair's parts, so a new chair needs no new numbers here.
#include "Velmora/Component/SeatPoint.h"
#include "Velmora/Model/BuildingUnitConfigDataSO.h"
#include "Velmora/Model/MiscConfigDataSO.h"
#include "Velmora/Presenter/BuildingUnit.h"
#include "Velmora/Presenter/ChairShape.h"
#include "Velmora/Presenter/CustomerMotion.h"
#include "Velmora/Presenter/CustomerPresenter.h"
#include "Velmora/Presenter/OrientedBox.h"
#include "support/ShippedGameFixture.h"

#include "engine/camera/Camera.h"
#include "engine/math/Rotation.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace Engine;
using namespace Velmora::Presenter;

namespace {

// How deep a limb's box may reach into a chair part's box: the boxes of round parts (hands,
// heads, cylinders) are larger than the parts themselves.
constexpr float Tolerance = 0.03f;

// The name is the object's path, which the face check later searches for "/Head/". The box is
// taken when the part is collected, so it must be gathered again after each frame that moves the
// body.
struct BodyPart {
    std::string name;
    OrientedBox box;
};

// The meshes of the body, not of what it holds.
std::vector<BodyPart> BodyParts(const CustomerPresenter& customer) {
    std::vector<BodyPart> parts;
    const SceneObject& mount = customer.holdingMountPoint->GetSceneObject();
    // The walk starts at the animator's object, so meshes elsewhere under the customer are left
    // out.
    customer.animator->GetSceneObject().Walk(
        [&](SceneObject& object) {
            const auto* filter = object.GetComponent<MeshFilter>();
            // A carried chair hangs below the mount. Without this test its parts would count as
            // body parts and each would overlap itself in DeepestOverlap.
            if (filter && object.GetComponent<MeshRenderer>() && !mount.IsAncestorOf(object))
                parts.push_back({object.Path(), OrientedBox::FromBounds(filter->GetMesh()->Bounds(), object.GetTransform())});
        },
        true);
    return parts;
}

// Reads the shipped chairs and customers from the game's configuration and gives the tests the
// measuring helpers. The lists hold templates: the tests clone them and never pose a template
// itself.
class CustomerPoses : public GameTests::ShippedContentTest {
protected:
    void SetUp() override {
        ShippedContentTest::SetUp();
        world = SceneObject::Create("World");
        const auto* chairs = Velmora::Model::ConfigDataSO<Velmora::Model::BuildingUnitConfigData>::Instance();
        const auto* misc = Velmora::Model::ConfigDataSO<Velmora::Model::MiscConfigData>::Instance();
        // A fatal failure here keeps the test body from running, so the tests can rely on both
        // lists being filled.
        ASSERT_TRUE(chairs && misc);
        for (const auto& chair : chairs->Data().buildingUnits)
            if (chair) chairTemplates.push_back(chair.Get());
        for (const auto& customer : misc->Data().customers)
            if (customer) customerTemplates.push_back(customer.Get());
        // The tests loop over these lists, and an empty one would let them pass without checking a
        // single pair.
        ASSERT_GE(chairTemplates.size(), 6u);
        ASSERT_GE(customerTemplates.size(), 5u);
    }

    // The deepest overlap of a body part with a chair part, named.
    std::pair<float, std::string> DeepestOverlap(const CustomerPresenter& customer, const BuildingUnit& chair) {
        std::vector<BodyPart> chairParts;
        const SceneObject& body = customer.GetSceneObject();
        // A seated customer is under the chair, a carried chair under the customer.
        const bool carried = body.IsAncestorOf(chair.GetSceneObject());
        // Walk hands out mutable objects, hence the const_cast; the visitor only reads from the
        // chair.
        const_cast<SceneObject&>(chair.GetSceneObject()).Walk(
            [&](SceneObject& object) {
                const auto* filter = object.GetComponent<MeshFilter>();
                // A seated customer is met on the walk through the chair, so its root and
                // everything below it are skipped. A carried chair has no body parts beneath it
                // and is taken whole.
                if (filter && object.GetComponent<MeshRenderer>() && (carried || (&object != &body && !body.IsAncestorOf(object))))
                    chairParts.push_back(
                        {object.Path(), OrientedBox::FromBounds(filter->GetMesh()->Bounds(), object.GetTransform())});
            },
            true);
        // Starts at zero depth with no name, so a pair that is apart or just touching leaves {0,
        // ""}. On equal depths the first pair found keeps its place.
        std::pair<float, std::string> deepest{0.0f, ""};
        for (const BodyPart& part : BodyParts(customer))
            for (const BodyPart& chairPart : chairParts) {
                const float depth = OrientedBox::Penetration(part.box, chairPart.box);
                if (depth > deepest.first) deepest = {depth, part.name + " in " + chairPart.name};
            }
        return deepest;
    }

    // Gives the world position of the object's transform, which for a joint is its pivot and not
    // the middle of a mesh. A wrong path is recorded as a failure and yields the origin, so the
    // remaining checks still run.
    static Vector3 PartCentre(const CustomerPresenter& customer, const std::string& path) {
        SceneObject* object = customer.animator->GetSceneObject().FindChild(path);
        EXPECT_TRUE(object) << path;
        return object ? object->GetTransform().Position() : Vector3(0.0f);
    }

    // Wraps the part's oriented box in an axis-aligned one, so min.y is the lowest corner in the
    // world even when the limb is tilted. The object at the path needs a MeshFilter; an unknown
    // path gives default bounds.
    static MeshBounds WorldBounds(const CustomerPresenter& customer, const std::string& path) {
        SceneObject* object = customer.animator->GetSceneObject().FindChild(path);
        if (!object) return {};
        return OrientedBox::FromBounds(object->GetComponent<MeshFilter>()->GetMesh()->Bounds(), object->GetTransform())
            .Aabb();
    }

    // Advances the game in steps of 0.02, so Frames(10) covers 0.2 and lets poses blend as they
    // would in play.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame(0.02);
    }

    SceneObject* world = nullptr;
    std::vector<BuildingUnit*> chairTemplates;
    std::vector<CustomerPresenter*> customerTemplates;
};

// The head's screen rectangle and the chair parts in front of it, as the order camera sees them.
struct ScreenBox {
    // The limits start inside out, so the first point added sets both of them. A box without
    // points overlaps nothing.
    Vector2 min{std::numeric_limits<float>::max()}, max{std::numeric_limits<float>::lowest()};
    float nearest = std::numeric_limits<float>::max();
    // The z of a screen point serves as its distance from the camera, and nearest keeps the
    // smallest one added.
    void Add(const Vector3& screen) {
        min = glm::min(min, Vector2(screen));
        max = glm::max(max, Vector2(screen));
        nearest = std::min(nearest, screen.z);
    }
    // Two rectangles overlap when they do so on both axes. The comparisons are strict, so x ranges
    // 0 to 10 and 10 to 20 only share an edge and do not count.
    bool Overlaps(const ScreenBox& other) const {
        return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
    }
};

// Where a room's customer stands and its order camera looks from, read from the room's scene.
struct OrderView {
    std::string room;
    Vector3 standing{0.0f}, standingAngles{0.0f};
    Vector3 camera{0.0f};
    Quaternion cameraRotation = IdentityRotation();
    // Stays at 60 when the scene's virtual camera gives no value of its own.
    float fieldOfView = 60.0f;
};

// Reads the scene files as plain JSON and works out the poses itself, so no room has to be loaded
// and run just to learn where its camera and customer stand.
std::vector<OrderView> OrderViews() {
    std::vector<OrderView> views;
    const std::filesystem::path folder = std::filesystem::path(VELMORA_SOURCE_DIR) / "content/scenes";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // rfind with start position 0 can only match at the beginning, so this keeps the files
        // whose names start with "ChairLevel".
        if (entry.path().filename().string().rfind("ChairLevel", 0) != 0) continue;
        std::ifstream file(entry.path());
        const nlohmann::json scene = nlohmann::json::parse(file);
        OrderView view;
        view.room = entry.path().stem().string();
        bool hasCamera = false, hasPoint = false;
        // Walks the objects, composing each one's pose with its parents'.
        const auto walk = [&](const auto& self, const nlohmann::json& object, const Vector3& position,
                              const Quaternion& rotation) -> void {
            // An object without a transform, or with only part of one, keeps zeros here and so
            // takes over its parent's pose.
            Vector3 local(0.0f), angles(0.0f);
            if (object.contains("transform")) {
                const auto& t = object["transform"];
                if (t.contains("position")) local = {t["position"][0], t["position"][1], t["position"][2]};
                if (t.contains("rotation")) angles = {t["rotation"][0], t["rotation"][1], t["rotation"][2]};
            }
            // The parent's rotation turns the local offset before it is added. With a parent at
            // (1, 0, 0) turned 180 degrees about y, a child at (0, 0, 2) ends up at (1, 0, -2).
            // The order matters for the rotation below as well: parent first, then the object's
            // own angles. Scale is not read.
            const Vector3 here = position + rotation * local;
            const Quaternion turned = rotation * Rotation::Euler(angles);
            const std::string name = object.value("name", "");
            if (name == "OrderReceivingCamera") {
                view.camera = here;
                view.cameraRotation = turned;
                for (const auto& component : object["components"])
                    if (component["type"] == "Engine.VirtualCamera" && component["fields"].contains("fieldOfView"))
                        view.fieldOfView = component["fields"]["fieldOfView"];
                hasCamera = true;
            }
            if (name == "CustomerStandingPoint") {
                view.standing = here;
                view.standingAngles = angles;
                hasPoint = true;
            }
            // Children get the composed pose, not the local one. A missing list becomes an empty
            // array, which ends the recursion.
            for (const auto& child : object.value("children", nlohmann::json::array()))
                self(self, child, here, turned);
        };
        // A lambda cannot call itself by name, so walk is passed to itself as its first argument.
        // Top-level objects start from the origin, unturned.
        for (const auto& object : scene["objects"])
            walk(walk, object, Vector3(0.0f), IdentityRotation());
        // A room counts only if both the camera and the standing point were found; the others are
        // dropped without a failure, and the test checks how many remain.
        if (hasCamera && hasPoint) views.push_back(view);
    }
    return views;
}

} // namespace

// Seats a fresh clone of each customer on a fresh clone of each chair, measures the settled pose
// against the chair's own shape, then plays both reactions and measures again.
TEST_F(CustomerPoses, EveryCustomerSitsOnEveryChairWithoutSinkingIntoIt) {
    for (BuildingUnit* chairTemplate : chairTemplates) {
        for (CustomerPresenter* customerTemplate : customerTemplates) {
            SCOPED_TRACE(chairTemplate->Name() + " with " + customerTemplate->Name());
            BuildingUnit* chair = chairTemplate->Clone();
            CustomerPresenter* customer = customerTemplate->Clone();
            ASSERT_TRUE(chair && chair->SeatPoint() && customer);
            // The chair is finished before the customer is attached, because the sitting pose is
            // fitted from the chair's parts.
            chair->CompleteDetails();
            customer->FixToPint(&chair->SeatPoint()->GetTransform());
            // The pose is applied as frames pass, so measuring straight after the attachment would
            // still see the old one.
            Frames(2);
            auto* motion = customer->GetComponent<CustomerMotion>();
            // The measurements below mean nothing in another pose. A failure here ends the whole
            // test, not just this pair.
            ASSERT_EQ(motion->CurrentPose(), CustomerMotion::Pose::Sitting);

            auto [depth, where] = DeepestOverlap(*customer, *chair);
            EXPECT_LE(depth, Tolerance) << where;

            // Hips on the seat, thighs along it, feet on the floor (or hanging from a high seat).
            const ChairShape shape = ChairShape::Collect(chair->GetSceneObject(), customer->GetTransform(),
                                                         &customer->GetSceneObject());
            // The shape is collected in the customer's frame, so its seat top is a height relative
            // to the seat point. Adding the point's world height makes it comparable with the limb
            // bounds: a point at 0.5 and a top of 0.02 give 0.52.
            const float seatTop = chair->SeatPoint()->GetTransform().Position().y + shape.SeatTop();
            // Collected a second time relative to the world object, so that the floor is a world
            // height too. The customer is passed along in both calls because it sits below the
            // chair in the hierarchy.
            const float floor = ChairShape::Collect(chair->GetSceneObject(), world->GetTransform(),
                                                    &customer->GetSceneObject()).Floor();
            const MeshBounds pelvis = WorldBounds(*customer, "Hips/Pelvis");
            // Either the pelvis or the thigh may be the lowest part, depending on the customer's
            // build, so the lower one has to meet the seat.
            EXPECT_NEAR(std::min(pelvis.min.y, WorldBounds(*customer, "Hips/LegLeft/Thigh").min.y), seatTop, 0.04f);
            const Vector3 hip = PartCentre(*customer, "Hips/LegLeft");
            const Vector3 knee = PartCentre(*customer, "Hips/LegLeft/Knee");
            EXPECT_NEAR(knee.y, hip.y, 0.03f) << "the thigh lies along the seat";
            const float lowestFoot = std::min(WorldBounds(*customer, "Hips/LegLeft/Knee/Ankle/Foot").min.y,
                                              WorldBounds(*customer, "Hips/LegRight/Knee/Ankle/Foot").min.y);
            // A seat 0.45 above the floor needs the lower foot within 0.035 of the floor. At 0.75
            // the feet may not reach, so the ankle must instead hang more than 0.35 below the
            // knee.
            if (seatTop - floor < 0.6f) EXPECT_NEAR(lowestFoot, floor, 0.035f) << "feet on the floor";
            else EXPECT_LT(PartCentre(*customer, "Hips/LegLeft/Knee/Ankle").y, knee.y - 0.35f) << "shins hang down";

            // The back against a backrest that rises behind it.
            if (auto back = shape.BackFront(0.35f)) {
                const MeshBounds torso = WorldBounds(*customer, "Hips/Spine/Torso");
                // Brought into the customer's frame, where z runs from back to front whichever way
                // the chair faces. With the backrest's front at -0.2, a torso centre at 0.1 is 0.3
                // ahead and passes, while 0.2 is 0.4 ahead and fails. A chair without a backrest
                // skips this.
                const Vector3 backInSeat = customer->GetTransform().InverseTransformPoint(torso.Center());
                EXPECT_LT(backInSeat.z - *back, 0.35f) << "leans back to the backrest";
            }

            // The reactions keep clear of the chair too.
            for (auto react : {&CustomerPresenter::OnWin, &CustomerPresenter::OnLose}) {
                (customer->*react)();
                // Samples eight moments over 40 frames, so a limb that dips into the chair midway
                // is noticed as well as a bad end pose. The loss starts straight from the win,
                // without a return to the idle pose.
                for (int frame = 0; frame < 40; frame += 5) {
                    Frames(5);
                    auto [reactionDepth, reactionWhere] = DeepestOverlap(*customer, *chair);
                    EXPECT_LE(reactionDepth, Tolerance) << customer->animator->CurrentState() << ": " << reactionWhere;
                }
            }
            // Both go before the next pair is built, so that no earlier customer or chair is left
            // in the scene.
            Object::Destroy(&customer->GetSceneObject());
            Object::Destroy(&chair->GetSceneObject());
            Frames(1);
        }
    }
    // Counted once after all pairs, outside the trace scope, so a failure here does not say which
    // pair logged the message.
    EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
}

// Replays the order scene for each room, chair and customer: the customer walks in with the chair,
// stops, and is then measured for clearance, grip and a free view of the face.
TEST_F(CustomerPoses, EveryCustomerCarriesEveryChairInFrontWithTheFaceInView) {
    const std::vector<OrderView> views = OrderViews();
    // Without enough views the loops below would check little or nothing and still pass.
    ASSERT_GE(views.size(), 6u) << "every chair level's order view";
    for (const OrderView& view : views) {
        SceneObject* cameraObject = SceneObject::Create("Camera");
        // This camera takes the place of the room's order camera, and the face check below
        // projects through it.
        cameraObject->GetTransform().SetPositionAndRotation(view.camera, view.cameraRotation);
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->isMain = true;
        camera->SetFieldOfView(view.fieldOfView);
        for (BuildingUnit* chairTemplate : chairTemplates) {
            for (CustomerPresenter* customerTemplate : customerTemplates) {
                SCOPED_TRACE(chairTemplate->Name() + " with " + customerTemplate->Name() + " in " + view.room);
                BuildingUnit* chair = chairTemplate->Clone();
                CustomerPresenter* customer = customerTemplate->Clone();
                customer->GetTransform().SetPosition(view.standing);
                customer->GetTransform().SetLocalEulerAngles(view.standingAngles);
                // From here on the chair is below the customer in the hierarchy, which is what
                // makes DeepestOverlap treat it as carried.
                customer->SetHoldingItem(&chair->GetTransform());
                // The walk in: the steps stay clear of the carried chair.
                for (int frame = 0; frame < 100; frame += 10) {
                    Frames(10);
                    auto [walkDepth, walkWhere] = DeepestOverlap(*customer, *chair);
                    EXPECT_LE(walkDepth, Tolerance) << "walking: " << walkWhere;
                }
                // The 100 frames above must be enough to finish the walk, since the checks that
                // follow describe the standing pose.
                ASSERT_EQ(customer->GetComponent<CustomerMotion>()->CurrentPose(), CustomerMotion::Pose::Standing);

                auto [depth, where] = DeepestOverlap(*customer, *chair);
                EXPECT_LE(depth, Tolerance) << where;

                // In front, the seat between the waist and the chest.
                const Transform& self = customer->GetTransform();
                const ChairShape inCustomer = ChairShape::Collect(chair->GetSceneObject(), self, &customer->GetSceneObject());
                // In the customer's frame +z is ahead, so even the rearmost point of the chair has
                // to be more than 0.1 in front of the customer's origin.
                EXPECT_GT(inCustomer.Bounds().min.z, 0.1f);
                // All three heights are taken in the customer's frame, so the height of the room's
                // floor does not matter. With hips at 0.9 and shoulders at 1.4, a seat top at 0.86
                // passes and one at 1.4 does not.
                const float seat = self.InverseTransformPoint(chair->SeatPoint()->GetTransform().Position()).y;
                const float hips = self.InverseTransformPoint(PartCentre(*customer, "Hips")).y;
                const float shoulders = self.InverseTransformPoint(PartCentre(*customer, "Hips/Spine/ShoulderLeft")).y;
                EXPECT_GT(seat + inCustomer.SeatTop(), hips - 0.05f);
                EXPECT_LT(seat + inCustomer.SeatTop(), shoulders);

                // Both hands on it: each hand's box touches a part of the chair.
                const ChairShape inWorld = ChairShape::Collect(chair->GetSceneObject(), world->GetTransform());
                for (const char* hand : {"Hips/Spine/ShoulderLeft/Elbow/Wrist/Hand",
                                         "Hips/Spine/ShoulderRight/Elbow/Wrist/Hand"}) {
                    SceneObject* object = customer->animator->GetSceneObject().FindChild(hand);
                    OrientedBox box = OrientedBox::FromBounds(object->GetComponent<MeshFilter>()->GetMesh()->Bounds(),
                                                              object->GetTransform());
                    // Each side moves out by 0.03, so a hand 0.02 away from a chair part still
                    // touches it and one 0.05 away does not.
                    box.half += Vector3(0.03f); // touching, give or take a finger
                    bool touches = false;
                    for (const OrientedBox& part : inWorld.Parts())
                        touches = touches || OrientedBox::Penetration(box, part) > 0.0f;
                    EXPECT_TRUE(touches) << hand;
                }

                // The face turned to the camera, and no chair part in front of the head covers it.
                const Transform& headJoint = customer->animator->GetSceneObject().FindChild("Hips/Spine/Neck/Head")->GetTransform();
                // Both vectors have length one, so the dot product is the cosine of the angle
                // between them: above 0.7 means the face points within about 45 degrees of the
                // camera.
                EXPECT_GT(glm::dot(headJoint.Rotation() * Vectors::Forward, glm::normalize(view.camera - headJoint.Position())),
                          0.7f);
                // Gathers the corners of the parts below the head joint into one rectangle.
                ScreenBox head;
                for (const BodyPart& part : BodyParts(*customer))
                    if (part.name.find("/Head/") != std::string::npos)
                        for (const Vector3& corner : part.box.Corners())
                            head.Add(camera->WorldToScreenPoint(corner));
                // Depth is measured at the skull's pivot. A chair part that overlaps the head on
                // screen is fine as long as its nearest corner is farther away: at a head depth of
                // 2.0, a part starting at 2.1 passes and one starting at 1.8 covers the face.
                const float headDepth = camera->WorldToScreenPoint(PartCentre(*customer, "Hips/Spine/Neck/Head/Skull")).z;
                for (size_t i = 0; i < inWorld.Parts().size(); ++i) {
                    // Each part gets its own rectangle, since one around the whole chair would
                    // also cover the gaps between parts.
                    ScreenBox part;
                    for (const Vector3& corner : inWorld.Parts()[i].Corners())
                        part.Add(camera->WorldToScreenPoint(corner));
                    EXPECT_FALSE(part.Overlaps(head) && part.nearest < headDepth)
                        << "chair part " << i << " covers the face";
                }
                Object::Destroy(&customer->GetSceneObject());
                Object::Destroy(&chair->GetSceneObject());
                Frames(1);
            }
        }
        // Removed before the next room, so that there is just one main camera at a time.
        Object::Destroy(cameraObject);
        Frames(1);
    }
    EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
}

// Goes through the three expressions on a single customer, checking the reported expression and
// also the face parts that have to show it.
TEST_F(CustomerPoses, FacesHopeAtTheOrderSmileOnAWinAndFrownOnALoss) {
    CustomerPresenter* customer = customerTemplates.front()->Clone();
    Frames(2);
    auto* motion = customer->GetComponent<CustomerMotion>();
    SceneObject& head = *customer->animator->GetSceneObject().FindChild("Hips/Spine/Neck/Head");
    // Height of the mouth's corner above its middle: positive is a smile, negative a frown. Both
    // are local positions under the head, so the body's pose does not affect the result.
    const auto corner = [&] {
        return head.FindChild("MouthLeft")->GetTransform().LocalPosition().y -
               head.FindChild("MouthMiddle")->GetTransform().LocalPosition().y;
    };
    EXPECT_EQ(motion->CurrentExpression(), CustomerFace::Expression::Hopeful);
    EXPECT_GT(corner(), 0.0f);
    EXPECT_FALSE(head.FindChild("MouthOpen")->ActiveSelf());

    customer->OnWin();
    Frames(2);
    EXPECT_EQ(motion->CurrentExpression(), CustomerFace::Expression::Happy);
    EXPECT_GT(corner(), 0.005f);
    EXPECT_TRUE(head.FindChild("MouthOpen")->ActiveSelf());

    // Follows the win directly, so this also checks that the open mouth closes again.
    customer->OnLose();
    Frames(2);
    EXPECT_EQ(motion->CurrentExpression(), CustomerFace::Expression::Cross);
    EXPECT_LT(corner(), -0.005f);
    EXPECT_FALSE(head.FindChild("MouthOpen")->ActiveSelf());
    // Cross brows: the inner ends come down, towards the nose.
    const Transform& brow = head.FindChild("BrowLeft")->GetTransform();
    // The y of the brow's turned x axis is the sine of its tilt, so below -0.2 means it slopes
    // down by more than about 11.5 degrees.
    EXPECT_LT((brow.LocalRotation() * Vector3(1.0f, 0.0f, 0.0f)).y, -0.2f);
}

TEST_F(CustomerPoses, WalkingSwingsArmsAndLegsInTurn) {
    // Empty hands, so the arms are free to swing.
    CustomerPresenter* customer = customerTemplates.front()->Clone();
    SceneObject& model = customer->animator->GetSceneObject();
    // How far the end of a limb lies ahead of its upper joint along world z. This measures the
    // swing only while the customer is not turned.
    const auto forward = [&](const char* joint, const char* end) {
        return model.FindChild(std::string(joint) + "/" + end)->GetTransform().Position().z -
               model.FindChild(joint)->GetTransform().Position().z;
    };
    int alternating = 0, frames = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // The walk may end before 60 frames, and a standing pose has no swing to judge.
        if (customer->GetComponent<CustomerMotion>()->CurrentPose() != CustomerMotion::Pose::Walking) break;
        // The customer walks towards -z in the world here (it faces +z locally and is unturned).
        const float leftLeg = forward("Hips/LegLeft", "Knee"), rightLeg = forward("Hips/LegRight", "Knee");
        const float leftArm = forward("Hips/Spine/ShoulderLeft", "Elbow");
        // When the legs pass each other the sign of their difference means little, so only clear
        // strides count. With the legs at 0.15 and -0.15 and the left arm at -0.1, the product is
        // -0.03 and the frame alternates. Reversing the walking direction flips both factors and
        // leaves the sign alone.
        if (std::abs(leftLeg - rightLeg) > 0.1f) {
            ++frames;
            // Legs opposite each other, the left arm with the right leg.
            if ((leftLeg - rightLeg) * leftArm < 0.0f) ++alternating;
        }
    }
    // Makes sure strides were seen at all; otherwise the comparison below could pass as 0 equal to
    // 0.
    EXPECT_GT(frames, 10);
    EXPECT_EQ(alternating, frames);
}
